// Rebuilding the screen picture from its layers.
#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "core/engine.h"
#include "graphics/compose_plan.h"
#include "graphics/draw_surface.h"
#include "graphics/graphics.h"

namespace velq {

void CreateScreenSurfaces(Engine& e) {
  auto& g = e.graphics;
  for (Surface* s : {&g.display, &g.screen, &g.background, &g.work}) {
    s->Create(kScreenWidth, kScreenHeight, 24);
  }
}

void EnsureScreenSurfaces(Engine& e) {
  auto& g = e.graphics;
  for (Surface* s : {&g.display, &g.screen, &g.work}) {
    if (s->bits_per_pixel != 24 || s->width != kScreenWidth || s->height != kScreenHeight)
      s->Create(kScreenWidth, kScreenHeight, 24);
  }
  if (!g.background.HasImage()) g.background.Create(kScreenWidth, kScreenHeight, 24);
}

void AddDirty(Engine& e, const PixelRect& area) {
  e.graphics.dirty = Union(e.graphics.dirty, area);
}

void AddPictureArea(Engine& e, const Surface& s, int x, int y) {
  // The far corner is worked out in 64 bits and held to the int range: a
  // picture placed near the largest coordinate must not wrap to the left.
  auto far = [](int from, int size) {
    return static_cast<int>(std::min<int64_t>(int64_t{from} + size + 1, std::numeric_limits<int>::max()));
  };
  AddDirty(e, PixelRect::FromInclusive(x, y, far(x, s.CellWidth()), far(y, s.height)));
}

namespace {

bool IsWholeScreen(const PixelRect& a) {
  return a == kScreenRect;
}

// Background columns [from, to) of screen row y: black first when the
// background is offset, then whatever part of the picture lies there.
void ComposeBackgroundRow(Engine& e, int y, int from, int to) {
  Surface& dst = e.graphics.screen;
  const Surface& bg = e.graphics.background;
  const PictureState& p = e.graphics.pictures;
  const bool offset = p.bg_offset_x != -1;
  const int ox = offset ? p.bg_offset_x : 0, oy = offset ? p.bg_offset_y : 0;
  if (offset) std::memset(dst.Row(y) + from * 3, 0, static_cast<size_t>(to - from) * 3);
  if (bg.bits_per_pixel != 24) return;
  int max_w = bg.width, max_h = bg.height;
  if (offset) max_w = std::min<int>(max_w, p.bg_offset_width), max_h = std::min<int>(max_h, p.bg_offset_height);
  // 64 bits: the offset comes from the script.
  if (int64_t{y} < oy || int64_t{y} >= int64_t{oy} + max_h) return;
  const int x0 = static_cast<int>(std::max<int64_t>(from, ox));
  const int x1 = static_cast<int>(std::min<int64_t>(to, int64_t{ox} + max_w));
  if (x0 >= x1) return;
  std::memcpy(dst.Row(y) + x0 * 3, bg.Row(y - oy) + (x0 - ox) * 3, static_cast<size_t>(x1 - x0) * 3);
}

// Draws the background pieces of rows `top` and below from `first` on (up
// to `last`), bottom row first, and returns the first piece not drawn. A
// background that lies on the screen as it is stored is drawn as a picture
// copied as it is, with the drawing kernels; whole rows of it follow one
// another in memory, so a stretch of them is one copy.
const CopySpan* ComposeBackgroundPieces(Engine& e, const DrawKernels& kernels, const CopySpan* first,
                                        const CopySpan* last, int top) {
  const Surface& bg = e.graphics.background;
  Surface& screen = e.graphics.screen;
  const bool as_stored = e.graphics.pictures.bg_offset_x == -1 && bg.bits_per_pixel == 24 && bg.width == kScreenWidth &&
                         bg.height == kScreenHeight;
  if (!as_stored) {
    for (; first != last && first->y >= top; ++first) ComposeBackgroundRow(e, first->y, first->start, first->end);
    return first;
  }
  PlacedPicture p;
  p.src = &bg, p.w = kScreenWidth, p.h = kScreenHeight;
  auto whole_row = [](const CopySpan& r) { return r.start == 0 && r.end == kScreenWidth; };
  const ColumnSpan* no_kept = nullptr;
  while (first != last && first->y >= top) {
    if (!whole_row(*first)) {
      first = kernels.copies(p, screen, first, last, top, &no_kept);
      continue;
    }
    const CopySpan* end = first + 1;
    while (end != last && end->y >= top && whole_row(*end) && end->y == end[-1].y - 1) ++end;
    const size_t rows = static_cast<size_t>(end - first), row_bytes = static_cast<size_t>(kScreenWidth) * 3;
    std::memcpy(screen.Row(first->y), bg.Row(first->y), rows * row_bytes);
    first = end;
  }
  return first;
}

// The pictures above the background in drawing order: sprites behind the
// standing pictures, the standing pictures, sprites in front.
struct Layers {
  std::vector<PlacedPicture> pictures;
  std::deque<PaletteColors> colors;  // pictures point into it: a deque never moves what it holds
  // Every layer shown, drawn in the area or not, in order, and the number
  // of them up to the last large one.
  std::vector<LayerKey> keys;
  size_t lower_layers = 0;
  // How many of `pictures` are among those lower layers.
  size_t lower_pictures = 0;
};

void PlaceLayer(const Surface& src, const Surface& screen, const PixelRect& clip, int x, int y, Layers* out) {
  out->keys.push_back(KeyOfLayer(src, x, y));
  PlacedPicture p;
  const bool paletted = src.bits_per_pixel == 8;
  if (paletted) out->colors.emplace_back();
  if (PlacePicture(src, screen, clip, x, y, paletted ? &out->colors.back() : nullptr, &p))
    out->pictures.push_back(p);
  else if (paletted)
    out->colors.pop_back();
  if (src.HasImage() && LargePicture(src.CellWidth(), src.height)) {
    out->lower_layers = out->keys.size();
    out->lower_pictures = out->pictures.size();
  }
}

void GatherLayers(Engine& e, const PixelRect& clip, Layers* out) {
  auto& g = e.graphics;
  const PictureState& p = g.pictures;
  out->pictures.reserve(kSpriteCount + 3);
  const int humanz = std::clamp(p.humanz, -1, 255);
  auto sprites = [&](int from, int to) {
    for (int n = from; n >= to; --n) {
      const SpriteInfo& s = p.sprites[n];
      if (!s.name.empty() && s.visible) PlaceLayer(g.sprite_surfaces[n], g.screen, clip, s.x, s.y, out);
    }
  };
  sprites(kSpriteCount - 1, humanz + 1);
  for (int i = 0; i < 3; ++i)
    if (!p.standing[i].name.empty())
      PlaceLayer(g.standing_surfaces[i], g.screen, clip, p.standing[i].x, p.standing[i].y, out);
  sprites(humanz, 0);
}

// Rows composed together: a band of the screen stays in the processor's
// cache while every layer is drawn into it.
constexpr int kBandRows = 32;

// Copies the area's rows [top, bottom) from one screen-sized picture to
// another: whole rows follow one another in memory, so a band of them is
// one copy.
void CopyBand(const Surface& from, Surface& to, const PixelRect& a, int top, int bottom) {
  if (a.left == 0 && a.right == kScreenWidth) {
    std::memcpy(to.Row(bottom - 1), from.Row(bottom - 1), static_cast<size_t>(bottom - top) * from.Stride());
    return;
  }
  for (int y = top; y < bottom; ++y)
    std::memcpy(to.Row(y) + a.left * 3, from.Row(y) + a.left * 3, static_cast<size_t>(a.Width()) * 3);
}

// Draws the small pictures from `first` on that reach into rows [top,
// bottom): most lie in a band or two, so no call for the rest.
void DrawSmallPictures(const DrawKernels& kernels, const PlacedPicture* first, const PlacedPicture* last,
                       Surface& screen, int top, int bottom) {
  for (; first != last; ++first)
    if (first->y < bottom && first->y + first->h > top) kernels.rows(*first, screen, top, bottom);
}

// What the lower layers of this composition depend on, when they can be
// kept at all: the background must decide every pixel of them, which a
// picture smaller than the screen and not offset does not (the screen's
// old pixels stay around it).
bool LowerLayersKey(Engine& e, Layers& layers, KeptKey* key) {
  if (layers.lower_layers == 0) return false;
  const Surface& bg = e.graphics.background;
  const PictureState& p = e.graphics.pictures;
  const bool offset = p.bg_offset_x != -1;
  if (!offset && (bg.bits_per_pixel != 24 || bg.width < kScreenWidth || bg.height < kScreenHeight)) return false;
  key->background = KeyOfLayer(bg, p.bg_offset_x, offset ? p.bg_offset_y : 0);
  key->offset_width = offset ? p.bg_offset_width : 0;
  key->offset_height = offset ? p.bg_offset_height : 0;
  layers.keys.resize(layers.lower_layers);
  key->layers = std::move(layers.keys);
  return true;
}

// Draws the background and the pictures in the usual order, band by band
// from the bottom row (the first in memory), leaving out the parts of the
// background and of the large pictures that the plan finds hidden. Rows do
// not affect one another, so each band sees every layer in order.
void ComposePictures(Engine& e, const PixelRect& a, const DrawKernels& kernels) {
  auto& g = e.graphics;
  Layers layers;
  GatherLayers(e, a, &layers);
  const std::vector<PlacedPicture>& pictures = layers.pictures;
  const PlacedPicture* upper = pictures.data() + layers.lower_pictures;
  const PlacedPicture* upper_end = pictures.data() + pictures.size();
  KeptKey key;
  const bool keepable = LowerLayersKey(e, layers, &key);
  if (!g.kept_layers) g.kept_layers = std::make_shared<KeptLayers>();
  KeptLayers& lower = *g.kept_layers;
  if (keepable && lower.kept == key && Intersect(lower.valid, a) == a) {
    for (int bottom = a.bottom; bottom > a.top; bottom -= kBandRows) {
      const int top = std::max(a.top, bottom - kBandRows);
      CopyBand(lower.pixels, g.screen, a, top, bottom);
      DrawSmallPictures(kernels, upper, upper_end, g.screen, top, bottom);
    }
    return;
  }
  // The same lower layers a second time in a row: keep what they make.
  const bool keep = keepable && lower.previous == key;
  if (keep) {
    Surface& s = lower.pixels;
    if (s.width != kScreenWidth || s.height != kScreenHeight || s.bits_per_pixel != 24)
      s.Create(kScreenWidth, kScreenHeight, 24);
    lower.kept = key;
    lower.valid = a;
  }
  lower.previous = keepable ? std::move(key) : KeptKey{};
  const ComposePlan& plan = PlanFor(pictures, a, &g.compose_plan);
  // Where each planned picture's pieces or spans (bottom row first), and
  // the key pixels its spans keep, stand.
  std::vector<size_t> next(plan.draws.size(), 0);
  std::vector<const ColumnSpan*> kept(plan.draws.size());
  for (size_t i = 0; i < plan.draws.size(); ++i) kept[i] = plan.draws[i].kept.data();
  const CopySpan* next_background = plan.background.data();
  const CopySpan* background_end = next_background + plan.background.size();
  for (int bottom = a.bottom; bottom > a.top; bottom -= kBandRows) {
    const int top = std::max(a.top, bottom - kBandRows);
    next_background = ComposeBackgroundPieces(e, kernels, next_background, background_end, top);
    size_t planned = 0;
    for (const PlacedPicture* at = pictures.data(); at != upper; ++at) {
      const PlacedPicture& p = *at;
      if (!Planned(p)) {
        DrawSmallPictures(kernels, at, at + 1, g.screen, top, bottom);
        continue;
      }
      const PlannedDraw& draw = plan.draws[planned];
      size_t& k = next[planned];
      const size_t from = k;
      if (draw.copied) {
        const CopySpan* spans = draw.copies.data();
        k = static_cast<size_t>(
            kernels.copies(p, g.screen, spans + from, spans + draw.copies.size(), top, &kept[planned]) - spans);
      } else {
        while (k < draw.pieces.size() && draw.pieces[k].y >= top) ++k;
        kernels.pieces(p, g.screen, draw.pieces.data() + from, draw.pieces.data() + k);
      }
      ++planned;
    }
    if (keep) CopyBand(g.screen, lower.pixels, a, top, bottom);
    DrawSmallPictures(kernels, upper, upper_end, g.screen, top, bottom);
  }
}

// Applies `op` to every byte of the area: one flat run for the whole
// screen, row by row otherwise.
template <typename Op>
void ForEachAreaRow(Surface& s, const PixelRect& a, Op op) {
  if (IsWholeScreen(a)) {
    op(s.MutablePixels().data(), static_cast<size_t>(kScreenWidth) * kScreenHeight);
    return;
  }
  for (int y = a.top; y < a.bottom; ++y) op(s.Row(y) + a.left * 3, static_cast<size_t>(a.Width()));
}

void Invert(Surface& s, const PixelRect& a) {
  ForEachAreaRow(s, a, [](uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels * 3; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  });
}

void Monochrome(Surface& s, const PixelRect& a, const PictureState& ps) {
  const auto& t = MulTable();
  const int mb = std::clamp(ps.mono_blue, 0, 255), mg = std::clamp(ps.mono_green, 0, 255),
            mr = std::clamp(ps.mono_red, 0, 255);
  ForEachAreaRow(s, a, [&](uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 3) {
      const int grey = (p[0] + p[1] + p[2]) / 3;
      p[0] = t[grey][mb];
      p[1] = t[grey][mg];
      p[2] = t[grey][mr];
    }
  });
}

// Multiplies every pixel of the area by the window colour.
void TintWindow(Surface& target, int window_color, const PixelRect& area) {
  const auto& m = MulTable();
  const int red = (window_color >> 16) & 0xFF, green = (window_color >> 8) & 0xFF, blue = window_color & 0xFF;
  if (red == 255 && green == 255 && blue == 255) return;
  const PixelRect a = Intersect(area, target.Bounds());
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t* p = target.Row(y) + a.left * 3;
    for (int x = a.left; x < a.right; ++x, p += 3) {
      p[0] = m[blue][p[0]];
      p[1] = m[green][p[1]];
      p[2] = m[red][p[2]];
    }
  }
}

// `area` is already on the screen.
void ComposeTextLayer(Engine& e, const PixelRect& area) {
  TextState& ts = e.text;
  const TextWindow& w = ts.window;
  const PixelRect part = Intersect(area, w.Rect());
  if (part.Empty()) return;
  Surface& dst = e.graphics.screen;
  if (w.window_color == -1)
    DrawSurface(w.window_image, dst, part, w.left, w.top);
  else
    TintWindow(dst, w.window_color, part);
  ts.text_window_shown = true;
  const Surface& layer = ts.text_layer;
  if (layer.bits_per_pixel != 24 || layer.width != kScreenWidth || layer.height != kScreenHeight) return;
  if (ts.coverage_mask.size() < static_cast<size_t>(kScreenWidth) * kScreenHeight) return;
  const auto& t = MulTable();
  for (int y = part.top; y < part.bottom; ++y) {
    const uint8_t* cov = ts.coverage_mask.data() + static_cast<size_t>(kScreenHeight - 1 - y) * kScreenWidth;
    const uint8_t* tl = layer.Row(y);
    uint8_t* p = dst.Row(y);
    for (int x = part.left; x < part.right; ++x) {
      const int c = cov[x];
      if (c == 0) continue;
      uint8_t* px = p + x * 3;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::min(255, t[px[k]][255 - c] + tl[x * 3 + k]));
      if (w.shadow && x + 1 < area.right)
        for (int k = 3; k < 6; ++k) px[k] = t[px[k]][255 - c];
    }
  }
}

}  // namespace

void ComposeScreen(Engine& e) {
  ComposeScreen(e, kScreenRect);
}

void ComposeScreen(Engine& e, const PixelRect& area) {
  ComposeScreenWith(e, area, BestKernels());
}

void ComposeScreenWith(Engine& e, const PixelRect& area, const DrawKernels& k) {
  EnsureScreenSurfaces(e);
  const PixelRect a = Intersect(area, kScreenRect);
  if (a.Empty()) return;
  auto& g = e.graphics;
  const PictureState& p = g.pictures;
  ComposePictures(e, a, k);
  if (p.nega == 1) Invert(g.screen, a);
  if (p.monochrome) Monochrome(g.screen, a, p);
  if (p.nega == 2) Invert(g.screen, a);
  if (e.text.text_in_composition && e.text.text_mode_on) ComposeTextLayer(e, a);
}

void DrawWindowBackground(Engine& e, const PixelRect& area, Surface& target) {
  const int64_t w = std::min<int64_t>(int64_t{area.right} - area.left, kScreenWidth);
  const int64_t h = std::min<int64_t>(int64_t{area.bottom} - area.top, kScreenHeight);
  if (w < 1 || h < 1) return;
  e.text.text_window_shown = true;
  const TextWindow& win = e.text.window;
  if (win.window_color == -1) {
    // The image may reach one pixel past the window on the right and below,
    // where the text shadow falls.
    const PixelRect clip{area.left, area.top, PixelRect::Saturate(int64_t{area.right} + 1),
                         PixelRect::Saturate(int64_t{area.bottom} + 1)};
    DrawSurface(win.window_image, target, clip, win.left, win.top);
  } else {
    TintWindow(target, win.window_color, PixelRect::At(area.left, area.top, static_cast<int>(w), static_cast<int>(h)));
  }
}

}  // namespace velq
