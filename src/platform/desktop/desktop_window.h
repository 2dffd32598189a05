// The main window: its widgets (the menu bar above the drawing area that
// shows the picture), its title, its size and place, and full screen. Any
// size goes: the picture is scaled to fit. The size and place it had last
// are kept in the settings store for the next run (desktop_geometry.cpp).
#pragma once

#include <optional>
#include <string_view>

#include "platform/common/window_fit.h"
#include "platform/desktop/desktop_loop.h"
#include "platform/desktop/desktop_menu.h"

typedef struct _GtkWidget GtkWidget;

namespace velq {

class DesktopWindow {
 public:
  // Builds the window around `menu_bar`'s widget, not shown yet.
  // `start_scale` (1 to kMaxWindowScale; 0: none given) is the --scale
  // factor it opens at.
  DesktopWindow(DesktopMenuBar& menu_bar, DesktopLoop& loop, int start_scale);
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  GtkWidget* Widget() const { return window_; }
  // The drawing area the picture is shown in.
  GtkWidget* Area() const { return area_; }

  void SetTitle(std::string_view title);
  // The first time at its start size and place.
  void Show();
  bool FullScreen() const { return full_screen_; }
  // The menu bar floats over the top of the picture in full screen, so
  // showing and hiding it never moves or rescales the picture.
  void SetFullScreen(bool on);
  // Keeps the size and place the window had last and destroys it, letting
  // the toolkit finish the destruction.
  void Close();

  // --- called from the toolkit's signals -------------------------------------
  // The window's own size and place, kept while it is not in full screen.
  void OnAreaResized(int width, int height);
  void OnWindowMoved();

 private:
  void EnterFullScreen();
  void LeaveFullScreen();
  // The window's start size and place: --scale, the settings store, the
  // size and place it had last time, or the default; once, before it shows.
  void PlaceAtStart();
  // Writes the size and place the window had last (out of full screen).
  void RememberGeometry();

  DesktopMenuBar& menu_bar_;
  DesktopLoop& loop_;
  int start_scale_ = 0;  // --scale; 0: none given
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* overlay_ = nullptr;  // holds the picture, and the menu bar in full screen
  GtkWidget* area_ = nullptr;
  bool shown_ = false;
  bool full_screen_ = false;
  bool emulated_full_screen_ = false;  // no window manager took the request: we placed the window
  WindowSize windowed_size_;           // the picture area's size in a window, logical pixels
  std::optional<WindowPosition> windowed_position_;
  // After leaving full screen, until the area has left the full-screen size
  // it had: the toolkit may still report that size meanwhile.
  bool settling_ = false;
  WindowSize full_area_;
};

}  // namespace velq
