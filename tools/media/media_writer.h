// Writers of the picture, archive and movie files that the tests, the
// benchmarks and the demo game are made of. They use the same system
// libraries the players read with (libpng, libjpeg, giflib, libarchive,
// libavformat), except the LZH writer, which stores members uncompressed in
// the format's own header layout (no LZH compressor is packaged).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velq::media {

// A picture held top-down, three bytes a pixel: red, green, blue.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  RgbPicture(int w, int h, uint32_t fill = 0);
  void Set(int x, int y, uint32_t rgb_value);  // 0xRRGGBB
  void FillRect(int x, int y, int w, int h, uint32_t rgb_value);
};

std::string EncodePng(const RgbPicture& picture);
std::string EncodeJpeg(const RgbPicture& picture, int quality = 90);
// An 8-bit GIF: `indices` top-down, one byte a pixel; `palette` 0xRRGGBB.
// `second_frame`, when not empty, is added as a later frame.
std::string EncodeGif(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
                      const std::vector<uint8_t>& second_frame = {});

// Members as (name, bytes), names stored exactly as given.
using Members = std::vector<std::pair<std::string, std::string>>;
// `format`: "zip", "7zip", "ustar" (libarchive's writer names).
std::string EncodeArchive(const std::string& format, const Members& members);
// An LZH archive, level-0 headers, members stored (-lh0-).
std::string EncodeLzh(const Members& members);

// How closely a movie's encoder keeps to its pictures; the defaults are the
// encoder's own.
struct VideoQuality {
  // A fixed quantiser for every frame (lower is closer; 2 to 31 for
  // "mjpeg"), or 0 for the encoder's own rate control.
  int quantiser = 0;
  // Colour at every pixel (4:4:4) where the encoder can, rather than its
  // first format, which for "mjpeg" shares colour between 2x2 pixels.
  bool full_chroma = false;
};

// Writes a movie of `frames` pictures at `fps` to `path` with the libavcodec
// encoder `codec` ("msvideo1", "mjpeg", "cinepak") in an AVI container;
// `frame(i)` draws picture i. With `tone_hz` above 0 a mono sound track of
// that tone is added. Returns false when the encoder is missing or writing
// fails.
bool WriteAvi(const std::string& path, const std::string& codec, int width, int height, int frames, int fps,
              const std::function<RgbPicture(int)>& frame, int tone_hz = 0, const VideoQuality& quality = {});

bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace velq::media
