#include "platform/common/window_fit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace velq {
namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
// No screen is this large; a remembered value beyond it is damage.
constexpr int kMaxScreenPx = 1 << 16;
constexpr int kMinGrabPx = 64;

int Bounded16(double v) {
  return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
}

// A decimal number of the whole text, within [low, high].
std::optional<int> ParseNumber(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const bool negative_allowed = low < 0;
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || (negative_allowed && text[0] == '-')))
    return std::nullopt;
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
  return value;
}

// "A<sep>B" split at the first separator, both parts numbers in range.
template <typename T>
std::optional<T> ParsePair(std::string_view text, char separator, int low, int high) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  auto a = ParseNumber(text.substr(0, at), low, high);
  auto b = ParseNumber(text.substr(at + 1), low, high);
  if (!a || !b) return std::nullopt;
  return T{*a, *b};
}

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

PictureFit FitPicture(int width_px, int height_px) {
  PictureFit fit;
  const int64_t width = std::max(width_px, 4), height = std::max(height_px, 3);
  // The side that limits is filled; the other is the nearest whole pixel
  // to the exact shape, never more than the area has.
  if (width * 3 <= height * 4) {
    fit.width_px = static_cast<int>(width);
    fit.height_px = static_cast<int>((width * 3 + 2) / 4);
  } else {
    fit.height_px = static_cast<int>(height);
    fit.width_px = static_cast<int>((height * 4 + 1) / 3);
  }
  fit.sharp_factor = std::max(1, std::min(fit.width_px / kPictureWidth, fit.height_px / kPictureHeight));
  // Bars split evenly; an odd pixel goes to the right and bottom bar.
  fit.left_px = static_cast<int>((width - fit.width_px) / 2);
  fit.top_px = static_cast<int>((height - fit.height_px) / 2);
  return fit;
}

bool PicturePixelAt(const PictureFit& fit, double x_px, double y_px, int* px, int* py) {
  // (x - left) * 640 / width is a quotient of whole numbers far below 2^53
  // for any screen, correctly rounded, so floor finds the right pixel even
  // on a boundary.
  const double fx = std::floor((x_px - fit.left_px) * kPictureWidth / fit.width_px);
  const double fy = std::floor((y_px - fit.top_px) * kPictureHeight / fit.height_px);
  *px = Bounded16(fx);
  *py = Bounded16(fy);
  return fx >= 0 && fy >= 0 && fx < kPictureWidth && fy < kPictureHeight;
}

int DefaultWindowScale(const ScreenRect& work_area, int device_scale, int chrome_px) {
  if (device_scale <= 1) return 1;
  const int64_t width = int64_t{work_area.width} * device_scale;
  const int64_t height = int64_t{work_area.height} * device_scale - int64_t{chrome_px} * device_scale;
  int scale = 1;
  while (scale < kMaxWindowScale && int64_t{kPictureWidth} * (scale + 1) <= width &&
         int64_t{kPictureHeight} * (scale + 1) <= height)
    ++scale;
  return scale;
}

std::optional<int> ParseWindowScale(std::string_view text) {
  return ParseNumber(text, 1, kMaxWindowScale);
}

std::string FormatWindowSize(const WindowSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string FormatWindowPosition(const WindowPosition& position) {
  return std::to_string(position.x) + "," + std::to_string(position.y);
}

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
  return ParsePair<WindowSize>(text, 'x', 1, kMaxScreenPx);
}

std::optional<WindowPosition> ParseWindowPosition(std::string_view text) {
  return ParsePair<WindowPosition>(text, ',', -kMaxScreenPx, kMaxScreenPx);
}

bool SizeFitsMonitors(const WindowSize& size, const WindowSize& minimum, int chrome_px,
                      std::span<const ScreenRect> monitors) {
  if (size.width < minimum.width || size.height < minimum.height) return false;
  return std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& m) {
    return size.width <= m.width && int64_t{size.height} + chrome_px <= m.height;
  });
}

bool PositionOnMonitors(const WindowPosition& position, int width, std::span<const ScreenRect> monitors) {
  const int64_t needed = std::min(width, kMinGrabPx);
  return std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& m) {
    const int64_t across = Overlap(position.x, int64_t{position.x} + width, m.x, int64_t{m.x} + m.width);
    const int64_t down = Overlap(position.y, int64_t{position.y} + kGrabStripPx, m.y, int64_t{m.y} + m.height);
    return needed > 0 && across >= needed && down >= kGrabStripPx;
  });
}

}  // namespace velq
