/*
 * Draws pictures from formulas, synthesises one sound and writes them out as files in several
 * formats. The drawing functions share no state and do not depend on each other's order.
 * WriteMediaSet pulls them together: it hands OpeningFrame to the movie writer as a callback and
 * encodes the rest in memory before writing each file.
 */
#include "media/media_set.h"

#include <cmath>
#include <cstdint>

#include "media/media_writer.h"
#include "media/sound_writer.h"

namespace velq::media {
namespace {

// Clamping comes before the cast, so a gradient that leaves 0 to 255 sticks at the limit instead
// of spilling into the neighbouring channel.
uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(std::lround(std::fmin(255, std::fmax(0, v)))); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

void Disc(RgbPicture& p, double cx, double cy, double radius, uint32_t colour) {
  for (int y = static_cast<int>(cy - radius); y <= cy + radius; ++y)
    for (int x = static_cast<int>(cx - radius); x <= cx + radius; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) p.Set(x, y, colour);
}

RgbPicture Sky() {
  RgbPicture p(640, 480);
  for (int y = 0; y < 480; ++y) p.FillRect(0, y, 640, 1, Rgb(20 + y / 8.0, 40 + y / 5.0, 120 + y / 4.0));
  Disc(p, 480, 120, 40, 0xF4F4E8);
  return p;
}

RgbPicture Field() {
  RgbPicture p(640, 480);
  for (int y = 0; y < 480; ++y)
    p.FillRect(0, y, 640, 1, y < 280 ? Rgb(250, 150 + y / 4.0, 60 + y / 6.0) : Rgb(40, 150 - (y - 280) / 3.0, 50));
  return p;
}

}  // namespace

RgbPicture OpeningFrame(int i) {
  RgbPicture p(kOpeningWidth, kOpeningHeight);
  // t runs from 0 to 44/45, never 1, so the ball's centre moves from x = 20 to about 294. Its
  // lowest point, 170 + 20, rests on the ground strip's top row, 190.
  const double t = i / static_cast<double>(kOpeningFrames);
  for (int y = 0; y < 240; ++y) p.FillRect(0, y, 320, 1, Rgb(40 + 180 * t, 30 + 120 * t + y / 4.0, 90 + y / 3.0));
  p.FillRect(0, 190, 320, 50, Rgb(30, 90 + 40 * t, 40));
  Disc(p, 20 + 280 * t, 170, 20, 0xF0E040);
  return p;
}

namespace {

std::string Star() {
  std::vector<uint8_t> pixels(64 * 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double dx = x - 31.5, dy = y - 31.5;
      const double angle = std::atan2(dy, dx), r = std::hypot(dx, dy);
      // |cos(2.5 * angle)| repeats every 72 degrees, which gives five points: the edge lies 28
      // pixels out at angle 0 and 14 at 36 degrees.
      if (r < 14 + 14 * std::pow(std::fabs(std::cos(2.5 * angle)), 3)) pixels[y * 64 + x] = 1;
    }
  return EncodeGif(64, 64, pixels, {0x000000, 0xF8E040});
}

RgbPicture Lantern() {
  RgbPicture p(96, 128);
  p.FillRect(44, 0, 8, 16, 0x303030);
  for (int y = 16; y < 120; ++y) {
    // The half width follows half a sine wave: 0 at row 16, 40 at row 68, so that row spans x = 8
    // to 87.
    const double half = 40 * std::sin((y - 16) / 104.0 * M_PI);
    p.FillRect(static_cast<int>(48 - half), y, static_cast<int>(2 * half), 1, Rgb(220, 40 + y / 4.0, 30));
  }
  return p;
}

RgbPicture Leaf() {
  RgbPicture p(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      // u runs along the picture's diagonal and v across it, so the ellipse lies at 45 degrees;
      // small |v| is the dark midrib.
      const double u = (x + y) / 2.0 - 48, v = (x - y) / 2.0;
      if (u * u / 1600 + v * v / 300 <= 1) p.Set(x, y, std::fabs(v) < 1.5 ? 0x1A5A1A : 0x3CB43C);
    }
  return p;
}

// A WAVE file of a falling chime, 16-bit mono.
std::string Chime() {
  constexpr int kRate = 22050, kSamples = kRate * 6 / 10;
  std::vector<int16_t> samples;
  for (int i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples.push_back(static_cast<int16_t>(9000 * std::exp(-5 * t) * std::sin(2 * M_PI * 880 * t)));
  }
  return EncodeWave(samples, kRate);
}

}  // namespace

bool WriteMediaSet(const std::string& dir) {
  const std::string at = dir + "/";
  // Motion JPEG, every frame whole, colour at every pixel, a fine fixed
  // quantiser: the sky's gradient stays smooth and nothing lingers behind
  // the moving sun. (Microsoft Video 1 cuts the gradient into bands of its
  // 15-bit colours and leaves blocks of old sky where it skips them.)
  bool ok = WriteAvi(at + "opening.avi", "mjpeg", kOpeningWidth, kOpeningHeight, kOpeningFrames, kOpeningFps,
                     OpeningFrame, 523, VideoQuality{.quantiser = 3, .full_chroma = true});
  // The write stands before "&& ok" so that a failure does not stop the later files from being
  // written.
  ok = WriteFile(at + "sky.png", EncodePng(Sky())) && ok;
  ok = WriteFile(at + "field.jpg", EncodeJpeg(Field())) && ok;
  ok = WriteFile(at + "star.gif", Star()) && ok;
  ok = WriteFile(at + "pack.zip",
                 EncodeArchive("zip", {{"pics/lantern.png", EncodePng(Lantern())}, {"se/chime.wav", Chime()}})) &&
       ok;
  ok = WriteFile(at + "pack.lzh", EncodeLzh({{"pics\\leaf.png", EncodePng(Leaf())}})) && ok;
  return ok;
}

}  // namespace velq::media
