// Rebuilding the screen picture from its layers.
#include <algorithm>
#include <cstring>
#include <limits>

#include "core/engine.h"
#include "graphics/graphics.h"

namespace velq {

void CreateScreenSurfaces(Engine& e) {
  auto& g = e.graphics;
  for (Surface* s : {&g.display, &g.screen, &g.background, &g.work}) {
    s->Create(kScreenWidth, kScreenHeight, 24);
  }
}

void SetGraphicsEngineStartDefaults(Engine& e) {
  e.graphics.transparency_default = TransparencyMode::kLeftUp;
  e.graphics.image_plugins.clear();
  e.graphics.effect_table = DefaultEffectTable();
}

void EnsureScreenSurfaces(Engine& e) {
  auto& g = e.graphics;
  for (Surface* s : {&g.display, &g.screen, &g.work}) {
    if (s->bits_per_pixel != 24 || s->width != kScreenWidth || s->height != kScreenHeight)
      s->Create(kScreenWidth, kScreenHeight, 24);
  }
  if (!g.background.HasImage()) g.background.Create(kScreenWidth, kScreenHeight, 24);
}

void AddDirty(Engine& e, int left, int top, int right, int bottom) {
  DirtyRect& d = e.graphics.dirty;
  if (d.Empty()) {
    d = DirtyRect{left, top, right, bottom};
  } else {
    d.left = std::min(d.left, left);
    d.top = std::min(d.top, top);
    d.right = std::max(d.right, right);
    d.bottom = std::max(d.bottom, bottom);
  }
  d.left = std::max(d.left, 0);
  d.top = std::max(d.top, 0);
  d.right = std::min(d.right, kScreenWidth - 1);
  d.bottom = std::min(d.bottom, kScreenHeight - 1);
}

void AddPictureArea(Engine& e, const Surface& s, int x, int y) {
  // The far corner is worked out in 64 bits and held to the int range: a
  // picture placed near the largest coordinate must not wrap to the left.
  auto far = [](int from, int size) {
    return static_cast<int>(std::min<int64_t>(int64_t{from} + size + 1, std::numeric_limits<int>::max()));
  };
  AddDirty(e, x, y, far(x, s.CellWidth()), far(y, s.height));
}

namespace {

// The area clamped to the screen; false when nothing of it is on screen.
bool ClampArea(const DirtyRect& in, DirtyRect* out) {
  *out = DirtyRect{std::max(in.left, 0), std::max(in.top, 0), std::min(in.right, kScreenWidth - 1),
                   std::min(in.bottom, kScreenHeight - 1)};
  return out->left <= out->right && out->top <= out->bottom;
}

bool IsWholeScreen(const DirtyRect& a) {
  return a.left == 0 && a.top == 0 && a.right == kScreenWidth - 1 && a.bottom == kScreenHeight - 1;
}

void ComposeBackground(Engine& e, const DirtyRect& a) {
  Surface& dst = e.graphics.screen;
  const Surface& bg = e.graphics.background;
  const PictureState& p = e.graphics.pictures;
  const bool offset = p.bg_offset_x != -1;
  const int ox = offset ? p.bg_offset_x : 0, oy = offset ? p.bg_offset_y : 0;
  if (offset) dst.Fill(a.left, a.top, a.right + 1, a.bottom + 1, 0, 0, 0);
  if (bg.bits_per_pixel != 24) return;
  int max_w = bg.width, max_h = bg.height;
  if (offset) max_w = std::min<int>(max_w, p.bg_offset_width), max_h = std::min<int>(max_h, p.bg_offset_height);
  // Screen columns [x0, x1) and rows [y0, y1) that take a background pixel.
  const int x0 = std::max(a.left, ox), x1 = std::min(a.right + 1, ox + max_w);
  const int y0 = std::max(a.top, oy), y1 = std::min(a.bottom + 1, oy + max_h);
  if (x0 >= x1 || y0 >= y1) return;
  if (!offset && bg.width == kScreenWidth && bg.height == kScreenHeight && IsWholeScreen(a)) {
    std::memcpy(dst.pixels.data(), bg.pixels.data(), dst.pixels.size());  // same size, same layout: one copy
    return;
  }
  for (int y = y0; y < y1; ++y)
    std::memcpy(dst.Row(y) + x0 * 3, bg.Row(y - oy) + (x0 - ox) * 3, static_cast<size_t>(x1 - x0) * 3);
}

void ComposeSprites(Engine& e, const PixelRect& clip, int from, int to) {
  auto& g = e.graphics;
  for (int n = from; n >= to; --n) {
    const SpriteInfo& s = g.pictures.sprites[n];
    if (!s.name.empty() && s.visible) DrawSurface(g.sprite_surfaces[n], g.screen, clip, s.x, s.y);
  }
}

// Applies `op` to every byte of the area: one flat run for the whole
// screen, row by row otherwise.
template <typename Op>
void ForEachAreaRow(Surface& s, const DirtyRect& a, Op op) {
  if (IsWholeScreen(a)) {
    op(s.pixels.data(), static_cast<size_t>(kScreenWidth) * kScreenHeight);
    return;
  }
  for (int y = a.top; y <= a.bottom; ++y) op(s.Row(y) + a.left * 3, static_cast<size_t>(a.right - a.left + 1));
}

void Invert(Surface& s, const DirtyRect& a) {
  ForEachAreaRow(s, a, [](uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels * 3; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  });
}

void Monochrome(Surface& s, const DirtyRect& a, const PictureState& ps) {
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

// Multiplies every pixel of [l..r] x [t..b] by the window colour.
void TintWindow(Surface& target, int window_color, int l, int t, int r, int b) {
  const auto& m = MulTable();
  const int red = (window_color >> 16) & 0xFF, green = (window_color >> 8) & 0xFF, blue = window_color & 0xFF;
  if (red == 255 && green == 255 && blue == 255) return;
  l = std::max(l, 0), t = std::max(t, 0);
  r = std::min<int>(r, target.width - 1), b = std::min<int>(b, target.height - 1);
  for (int y = t; y <= b; ++y) {
    uint8_t* p = target.Row(y) + l * 3;
    for (int x = l; x <= r; ++x, p += 3) {
      p[0] = m[blue][p[0]];
      p[1] = m[green][p[1]];
      p[2] = m[red][p[2]];
    }
  }
}

void ComposeTextLayer(Engine& e, const DirtyRect& area) {
  TextState& ts = e.text;
  const TextWindow& w = ts.window;
  DirtyRect a{std::max(area.left, w.left), std::max(area.top, w.top), std::min(area.right, w.right),
              std::min(area.bottom, w.bottom)};
  DirtyRect part;
  if (!ClampArea(a, &part)) return;
  Surface& dst = e.graphics.screen;
  if (w.window_color == -1)
    DrawSurface(w.window_image, dst, PixelRect{part.left, part.top, part.right + 1, part.bottom + 1}, w.left, w.top);
  else
    TintWindow(dst, w.window_color, part.left, part.top, part.right, part.bottom);
  ts.text_window_shown = 1;
  const Surface& layer = ts.text_layer;
  if (layer.bits_per_pixel != 24 || layer.width != kScreenWidth || layer.height != kScreenHeight) return;
  if (ts.coverage_mask.size() < static_cast<size_t>(kScreenWidth) * kScreenHeight) return;
  const auto& t = MulTable();
  for (int y = part.top; y <= part.bottom; ++y) {
    const uint8_t* cov = ts.coverage_mask.data() + static_cast<size_t>(kScreenHeight - 1 - y) * kScreenWidth;
    const uint8_t* tl = layer.Row(y);
    uint8_t* p = dst.Row(y);
    for (int x = part.left; x <= part.right; ++x) {
      const int c = cov[x];
      if (c == 0) continue;
      uint8_t* px = p + x * 3;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::min(255, t[px[k]][255 - c] + tl[x * 3 + k]));
      if (w.shadow && x + 1 <= area.right && x + 1 <= kScreenWidth - 1)
        for (int k = 3; k < 6; ++k) px[k] = t[px[k]][255 - c];
    }
  }
}

}  // namespace

void ComposeScreen(Engine& e) {
  ComposeScreen(e, DirtyRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
}

void ComposeScreen(Engine& e, const DirtyRect& area) {
  EnsureScreenSurfaces(e);
  DirtyRect a;
  if (!ClampArea(area, &a)) return;
  auto& g = e.graphics;
  const PictureState& p = g.pictures;
  const PixelRect clip{a.left, a.top, a.right + 1, a.bottom + 1};
  ComposeBackground(e, a);
  const int humanz = std::clamp(p.humanz, -1, 255);
  ComposeSprites(e, clip, kSpriteCount - 1, humanz + 1);
  for (int i = 0; i < 3; ++i)
    if (!p.standing[i].name.empty())
      DrawSurface(g.standing_surfaces[i], g.screen, clip, p.standing[i].x, p.standing[i].y);
  ComposeSprites(e, clip, humanz, 0);
  if (p.nega == 1) Invert(g.screen, a);
  if (p.monochrome) Monochrome(g.screen, a, p);
  if (p.nega == 2) Invert(g.screen, a);
  if (e.text.text_in_composition && e.text.text_mode_on) ComposeTextLayer(e, a);
}

void DrawWindowBackground(Engine& e, int left, int top, int right, int bottom, Surface& target) {
  const int w = static_cast<int>(std::min<int64_t>(int64_t{right} - left + 1, kScreenWidth));
  const int h = static_cast<int>(std::min<int64_t>(int64_t{bottom} - top + 1, kScreenHeight));
  if (w < 1 || h < 1) return;
  e.text.text_window_shown = 1;
  const TextWindow& win = e.text.window;
  if (win.window_color == -1)
    DrawSurface(win.window_image, target, PixelRect{left, top, right + 2, bottom + 2}, win.left, win.top);
  else
    TintWindow(target, win.window_color, left, top, left + w - 1, top + h - 1);
}

}  // namespace velq
