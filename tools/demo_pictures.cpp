// demo_pictures: draws the pictures of the demo game (examples/demo) and
// writes them as uncompressed 24-bit BMP files into the folder given as the
// only argument. The pictures are generated rather than stored so that the
// repository holds only their recipe.
//
//   demo_pictures DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A picture held top-down; written bottom-up as BMP wants.
//
// A picture shown with a key colour (the left-up pixel, or black where an
// alpha mask hides it) must not blend its edges toward that colour: a pixel
// half way between hair and magenta is neither, and shows as a magenta
// fringe. With `key` set, painting over a pixel that still holds the key
// either replaces it whole (coverage at least `key_edge`) or leaves it be;
// edges between the picture's own parts stay smooth.
struct Picture {
  int width, height;
  std::vector<Rgb> pixels;
  std::optional<Rgb> key;
  double key_edge = 0.5;
  Picture(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  void Blend(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    Rgb& p = At(x, y);
    if (key && p.r == key->r && p.g == key->g && p.b == key->b) {
      if (alpha >= key_edge) p = c;
      return;
    }
    p = Mix(p, c, alpha);
  }
  // Paints `c` wherever the signed distance `sdf(x, y)` (pixel centres, in
  // pixels, negative inside) says the shape is, with a one-pixel soft edge,
  // over the box (l, t)-(r, b).
  template <typename Sdf>
  void Shape(int l, int t, int r, int b, Rgb c, Sdf sdf, double alpha = 1.0) {
    for (int y = std::max(t, 0); y < std::min(b, height); ++y)
      for (int x = std::max(l, 0); x < std::min(r, width); ++x)
        Blend(x, y, c, alpha * std::clamp(0.5 - sdf(x + 0.5, y + 0.5), 0.0, 1.0));
  }
  // A filled disc with a soft one-pixel edge.
  void Disc(double cx, double cy, double radius, Rgb c, double alpha = 1.0) {
    const int l = static_cast<int>(cx - radius - 1), t = static_cast<int>(cy - radius - 1);
    const int r = static_cast<int>(cx + radius + 2), b = static_cast<int>(cy + radius + 2);
    Shape(
        l, t, r, b, c, [&](double x, double y) { return std::hypot(x - cx, y - cy) - radius; }, alpha);
  }
  void Rect(int l, int t, int r, int b, Rgb c) {
    for (int y = std::max(t, 0); y < std::min(b, height); ++y)
      for (int x = std::max(l, 0); x < std::min(r, width); ++x) At(x, y) = c;
  }
};

// Inside a triangle given clockwise (on screen, y down): the largest
// distance past one of its edges, negative inside.
double Triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  auto edge = [&](double px, double py, double qx, double qy) {
    const double ex = qx - px, ey = qy - py;
    return ((x - px) * ey - (y - py) * ex) / std::hypot(ex, ey);
  };
  return std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
}

// Signed distances of the shapes the buttons are drawn from.
double RoundedBox(double x, double y, double cx, double cy, double half_w, double half_h, double radius) {
  const double qx = std::abs(x - cx) - half_w + radius, qy = std::abs(y - cy) - half_h + radius;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double Segment(double x, double y, double ax, double ay, double bx, double by, double half_width) {
  const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const double h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - dx * h, py - dy * h) - half_width;
}

bool WriteBmp(const std::string& path, const Picture& p) {
  const int stride = (p.width * 3 + 3) / 4 * 4;
  const uint32_t image_size = static_cast<uint32_t>(stride) * p.height;
  std::vector<uint8_t> out(54 + image_size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(p.width));
  put32(22, static_cast<uint32_t>(p.height));
  out[26] = 1;
  out[28] = 24;
  put32(34, image_size);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* row = out.data() + 54 + static_cast<size_t>(p.height - 1 - y) * stride;
    for (int x = 0; x < p.width; ++x) {
      const Rgb& c = p.pixels[static_cast<size_t>(y) * p.width + x];
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// A small deterministic generator, so every build draws the same stars.
struct Lcg {
  uint32_t state = 12345;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
};

double Hill(double x, double base, double a1, double f1, double a2, double f2) {
  return base + a1 * std::sin(x * f1) + a2 * std::sin(x * f2 + 1.7);
}

Picture DayBackground() {
  Picture p(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) p.At(x, y) = Mix({70, 140, 230}, {255, 225, 190}, y / 320.0);
  p.Disc(520, 90, 38, {255, 250, 210});
  p.Disc(520, 90, 60, {255, 250, 220}, 0.25);
  for (int x = 0; x < 640; ++x) {
    const int far = static_cast<int>(Hill(x, 290, 22, 0.011, 9, 0.031));
    const int near = static_cast<int>(Hill(x, 350, 28, 0.007, 12, 0.023));
    for (int y = far; y < 480; ++y) p.At(x, y) = Mix({120, 170, 120}, {90, 150, 95}, (y - far) / 80.0);
    for (int y = near; y < 480; ++y) p.At(x, y) = Mix({80, 160, 70}, {40, 110, 40}, (y - near) / 130.0);
  }
  // A path winding down the near hill.
  for (int y = 360; y < 480; ++y) {
    const double centre = 320 + 60 * std::sin(y * 0.03);
    const double half = 6 + (y - 360) * 0.45;
    for (int x = static_cast<int>(centre - half); x < centre + half; ++x) p.Blend(x, y, {210, 190, 140}, 0.9);
  }
  return p;
}

Picture NightBackground() {
  Picture p(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) p.At(x, y) = Mix({8, 10, 40}, {40, 40, 90}, y / 360.0);
  Lcg rng;
  for (int i = 0; i < 220; ++i) {
    const double x = rng.Next() * 640, y = rng.Next() * 300, r = 0.6 + rng.Next() * 1.2;
    p.Disc(x, y, r, {255, 255, 230}, 0.5 + rng.Next() * 0.5);
  }
  p.Disc(130, 100, 34, {250, 245, 215});
  p.Disc(145, 92, 30, {12, 14, 48});  // the crescent's shadow
  for (int x = 0; x < 640; ++x) {
    const int ridge = static_cast<int>(Hill(x, 340, 30, 0.009, 14, 0.027));
    for (int y = ridge; y < 480; ++y) p.At(x, y) = Mix({20, 30, 45}, {10, 15, 25}, (y - ridge) / 140.0);
  }
  // Lit windows of a far village.
  for (int i = 0; i < 14; ++i) {
    const int x = 380 + i * 17 + static_cast<int>(rng.Next() * 6);
    const int y = static_cast<int>(Hill(x, 340, 30, 0.009, 14, 0.027)) + 12 + static_cast<int>(rng.Next() * 20);
    p.Rect(x, y, x + 4, y + 4, {255, 210, 120});
  }
  return p;
}

// A simple standing figure, drawn onto `p` (colour) and optionally into
// `mask` (black where the figure shows) at the same places.
struct Figure {
  Rgb hair, dress, ribbon;
};

void DrawFigure(Picture& p, Picture* mask, const Figure& f, int ox) {
  auto disc = [&](double cx, double cy, double r, Rgb c) {
    p.Disc(ox + cx, cy, r, c);
    if (mask) mask->Disc(cx, cy, r, {0, 0, 0});
  };
  auto trapezoid = [&](int top, int bottom, double half_top, double half_bottom, Rgb c) {
    for (int y = top; y < bottom; ++y) {
      const double t = static_cast<double>(y - top) / (bottom - top);
      const double half = half_top + (half_bottom - half_top) * t;
      for (int x = static_cast<int>(100 - half); x < 100 + half; ++x) {
        p.At(ox + x, y) = c;
        if (mask) mask->At(x, y) = {0, 0, 0};
      }
    }
  };
  const Rgb skin{250, 220, 200};
  trapezoid(150, 390, 28, 78, f.dress);                             // dress
  trapezoid(140, 175, 18, 34, Mix(f.dress, {255, 255, 255}, 0.3));  // collar
  trapezoid(230, 238, 34, 40, f.ribbon);                            // sash
  disc(100, 95, 55, f.hair);                                        // hair behind the head
  disc(100, 100, 44, skin);                                         // face
  disc(100, 62, 40, f.hair);                                        // fringe
  disc(84, 104, 5, {60, 50, 70});                                   // eyes
  disc(116, 104, 5, {60, 50, 70});
  disc(100, 126, 3, {220, 120, 120});  // mouth
  disc(58, 70, 12, f.ribbon);          // hair ribbons
  disc(142, 70, 12, f.ribbon);
}

// Left-up transparency: the top-left pixel's colour is see-through.
Picture StandingLeftUp() {
  Picture p(200, 400, {255, 0, 255});
  p.key = Rgb{255, 0, 255};
  DrawFigure(p, nullptr, {{120, 70, 40}, {200, 80, 90}, {250, 230, 90}}, 0);
  return p;
}

// Alpha transparency: colour on the left half, the mask on the right half
// (black shows the picture, white what lies below).
Picture StandingAlpha() {
  // The colour half takes the figure's full colour wherever the mask shows
  // any of it, so a soft mask edge never mixes in the black around it.
  Picture p(400, 400);
  p.key = Rgb{0, 0, 0};
  p.key_edge = 1e-6;
  Picture mask(200, 400, {255, 255, 255});
  DrawFigure(p, &mask, {{40, 40, 60}, {70, 110, 200}, {240, 240, 255}}, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 200; ++x) p.At(200 + x, y) = mask.At(x, y);
  return p;
}

// A four-cell twinkling star strip, left-up transparency on black.
Picture Sparkle() {
  const int cell = 32, cells = 4;
  Picture p(cell * cells, cell);
  for (int k = 0; k < cells; ++k) {
    const double size = 6 + 6 * std::sin(k * 3.14159 / (cells - 1));
    const double cx = k * cell + cell / 2.0, cy = cell / 2.0;
    for (int y = 0; y < cell; ++y)
      for (int x = k * cell; x < (k + 1) * cell; ++x) {
        const double dx = std::abs(x + 0.5 - cx), dy = std::abs(y + 0.5 - cy);
        const double star = size / (1 + dx * dy * 0.6 + (dx + dy) * 0.15) - 1.2;
        if (star > 0) p.At(x, y) = Mix({90, 80, 40}, {255, 250, 200}, star / 3);
      }
  }
  return p;
}

// Click-wait cursors: three cells each, shown in ping-pong order.
Picture Cursor(bool page) {
  const int cell = 20;
  Picture p(cell * 3, cell, {255, 0, 255});
  for (int k = 0; k < 3; ++k) {
    const Rgb c = Mix({255, 180, 60}, {255, 255, 220}, k / 2.0);
    const int ox = k * cell, lift = 2 - k;
    for (int y = 0; y < 12; ++y) {
      const int half = page ? 7 : 7 - y * 7 / 12;
      for (int x = 10 - half; x < 10 + half; ++x) p.At(ox + x, 3 + y - lift + 2) = c;
    }
  }
  return p;
}

// The closing board: three picture buttons on a rounded panel, for `btndef`
// (lit) and `lsp` (unlit, left-up transparency). The tiles are 96x80 at x =
// 18, 132 and 246, y = 20 of the 360x120 board; the script's `btn` lines
// name the same rectangles. The lit tiles are copied whole onto the screen,
// so the board colour, never the key, lies around each tile.
constexpr int kTileWidth = 96, kTileHeight = 80, kTileTop = 20, kTileLeft[] = {18, 132, 246};

void Icon(Picture& p, int tile, double cx, double cy, Rgb c) {
  const auto box = [&](auto sdf) {
    p.Shape(static_cast<int>(cx) - 40, static_cast<int>(cy) - 40, static_cast<int>(cx) + 40, static_cast<int>(cy) + 40,
            c, sdf);
  };
  if (tile == 0) {  // once more: a ring with an arrow head, open at the top right
    box([&](double x, double y) {
      const double ring = std::abs(std::hypot(x - cx, y - cy) - 20) - 3.5;
      const bool gap = x > cx && y < cy && (x - cx) > -(y - cy) * 0.2;
      return gap ? 1e9 : ring;
    });
    box([&](double x, double y) {  // the head, where the ring opens, pointing on round it
      return Triangle(x, y, cx - 1, cy - 30, cx + 13, cy - 20, cx - 1, cy - 10);
    });
  } else if (tile == 1) {  // load: a bookmark
    box([&](double x, double y) {
      const double body = RoundedBox(x, y, cx, cy - 2, 13, 22, 2);
      const double notch = 8 - (std::abs(x - cx) * 0.9) - (cy + 20 - y);
      return std::max(body, notch);
    });
  } else {  // the end: a cross
    box([&](double x, double y) {
      return std::min(Segment(x, y, cx - 16, cy - 16, cx + 16, cy + 16, 4),
                      Segment(x, y, cx + 16, cy - 16, cx - 16, cy + 16, 4));
    });
  }
}

Picture Board(bool lit) {
  Picture p(360, 120, {255, 0, 255});
  p.key = Rgb{255, 0, 255};
  const Rgb panel{60, 52, 96}, rim{200, 180, 120};
  p.Shape(0, 0, 360, 120, rim, [](double x, double y) { return RoundedBox(x, y, 180, 60, 180, 60, 16); });
  p.Shape(0, 0, 360, 120, panel, [](double x, double y) { return RoundedBox(x, y, 180, 60, 177, 57, 14); });
  const Rgb icons[] = {{120, 200, 140}, {240, 170, 90}, {230, 110, 120}};
  for (int i = 0; i < 3; ++i) {
    const double cx = kTileLeft[i] + kTileWidth / 2.0, cy = kTileTop + kTileHeight / 2.0;
    const Rgb face = lit ? Rgb{255, 248, 225} : Rgb{150, 142, 170};
    if (lit)
      p.Shape(kTileLeft[i], kTileTop, kTileLeft[i] + kTileWidth, kTileTop + kTileHeight, {255, 230, 150},
              [&](double x, double y) { return RoundedBox(x, y, cx, cy, 48, 40, 12); });
    p.Shape(kTileLeft[i], kTileTop, kTileLeft[i] + kTileWidth, kTileTop + kTileHeight, face,
            [&](double x, double y) { return RoundedBox(x, y, cx, cy, lit ? 45 : 44, lit ? 37 : 36, 10); });
    Icon(p, i, cx, cy, lit ? icons[i] : Mix(icons[i], face, 0.45));
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_pictures DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, Picture> pictures[] = {
      {"bg_day.bmp", DayBackground()}, {"bg_night.bmp", NightBackground()}, {"mio.bmp", StandingLeftUp()},
      {"rin.bmp", StandingAlpha()},    {"sparkle.bmp", Sparkle()},          {"cursor0.bmp", Cursor(false)},
      {"cursor1.bmp", Cursor(true)},   {"board.bmp", Board(false)},         {"board_lit.bmp", Board(true)},
  };
  for (const auto& [name, picture] : pictures) {
    if (!WriteBmp(dir + "/" + name, picture)) {
      std::fprintf(stderr, "demo_pictures: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
