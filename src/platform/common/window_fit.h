// The arithmetic of the desktop window, kept apart from the toolkit so it
// can be tested on its own: where the 640x480 picture sits in a drawing
// area of any size, how a pointer position there maps back to the picture,
// the start size and the remembered window geometry read from settings.
//
// Sizes and positions here are device pixels (what the screen shows) unless
// a name says otherwise; the desktop backend divides by the toolkit's scale
// factor to get the logical pixels it lays widgets out in.
//
// It lives among the shared helpers rather than in desktop/ so that the
// command line (--scale), the tests and the fuzzer reach it without GTK.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velq {

// The largest start size the command line and the settings accept.
inline constexpr int kMaxWindowScale = 8;

// The picture's place in an area: centred, filling the side that limits,
// the other side the nearest whole pixel to 4:3, black bars around what it
// leaves. Width and height are whole pixels, each axis scaled on its own.
struct PictureFit {
  int left_px = 0, top_px = 0;
  int width_px = 640, height_px = 480;
  // The whole factor the picture is scaled by with nearest neighbour (sharp
  // pixels); what is left of the size is then smoothed. At least 1.
  int sharp_factor = 1;

  bool Whole() const { return width_px == 640 * sharp_factor && height_px == 480 * sharp_factor; }
};

// The largest picture that fits `width_px` x `height_px`; an area below
// 4x3 pixels counts as 4x3.
PictureFit FitPicture(int width_px, int height_px);

// The picture pixel under an area position, exactly: the inverse of the
// scaling, so every screen pixel maps to the picture pixel drawn there.
// Positions outside the picture give coordinates outside 0..639 x 0..479
// (bounded to the 16-bit range a pointer message holds) and false.
bool PicturePixelAt(const PictureFit& fit, double x_px, double y_px, int* px, int* py);

// A rectangle on the screen.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The default start factor: 1, or on a hi-DPI screen (a toolkit scale factor
// above 1) the largest factor whose window, the picture plus `chrome_px` rows
// of menu bar, fits the monitor's work area.
int DefaultWindowScale(const ScreenRect& work_area, int device_scale, int chrome_px);

// A start factor as given to --scale or in the settings: a whole number
// from 1 to kMaxWindowScale, digits only.
std::optional<int> ParseWindowScale(std::string_view text);

// The remembered window: the picture area's size (logical pixels, without
// the menu bar) and the window's position on the screen.
struct WindowSize {
  int width = 0, height = 0;
};
struct WindowPosition {
  int x = 0, y = 0;
};

// "WIDTHxHEIGHT" and "X,Y", as they are kept in the settings store. The
// readers take digits (and a leading minus for a position) only, within
// the range a screen can have; anything else gives nothing.
std::string FormatWindowSize(const WindowSize& size);
std::string FormatWindowPosition(const WindowPosition& position);
std::optional<WindowSize> ParseWindowSize(std::string_view text);
std::optional<WindowPosition> ParseWindowPosition(std::string_view text);

// A remembered size is used when it is no smaller than `minimum` and fits
// on at least one monitor (the window's `chrome_px` rows included).
bool SizeFitsMonitors(const WindowSize& size, const WindowSize& minimum, int chrome_px,
                      std::span<const ScreenRect> monitors);
// A remembered position is used when the top strip of the window (where a
// title bar and the menu bar are, `kGrabStripPx` tall and at least 64 pixels
// of it wide) lies on one monitor, so the window can always be taken and
// moved back.
inline constexpr int kGrabStripPx = 32;
bool PositionOnMonitors(const WindowPosition& position, int width, std::span<const ScreenRect> monitors);

}  // namespace velq
