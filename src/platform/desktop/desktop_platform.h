// The desktop backend: a GTK 3 window with the menu bar, native message
// boxes and the window picture shown at 640x480 (scaled in full screen).
//
// There is no gtk_main: the engine pumps. TakeMessage lets GLib dispatch at
// most one batch of ready sources without blocking, WaitMessage and SleepMs
// block inside g_main_context_iteration with a timeout source, so an idle
// wait costs no processor time. GTK callbacks only translate events into
// `Message` values on our own queue; nothing here runs engine code.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/message_queue.h"
#include "platform/platform.h"

// Opaque toolkit types, so that including this header pulls in no GTK.
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef union _GdkEvent GdkEvent;

namespace velq {

// Opens the display; nothing when there is none.
std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer& glyphs);

class DesktopPlatform : public Platform {
 public:
  // Call only after gtk_init_check succeeded (CreateDesktopPlatform does).
  explicit DesktopPlatform(GlyphRenderer& glyphs);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  bool TakeMessage(Message* out) override;
  bool PeekMessage(Message* out) override;
  int RemoveMessages(std::initializer_list<MessageKind> kinds, int limit = 0) override;
  void PostMessage(const Message& message) override { queue_.Push(message); }
  void WaitMessage(uint32_t deadline_ms) override;

  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  void StartTimer(uint32_t id, uint32_t period_ms) override;
  void StopTimer(uint32_t id) override;

  void SetTitle(std::string_view title) override;
  void ShowMainWindow() override;
  WindowPicture& Picture() override { return picture_; }
  void Present(const PixelRect& area) override;
  bool SetFullScreen(bool on) override;
  bool PointerPosition(int* x, int* y) override;

  void SetMenuBar(const MenuBar& menu) override;
  void SetMenuChecked(uint32_t id, bool checked) override;
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override;
  void SetMenuVisible(bool visible) override;

  void MessageBoxOk(std::string_view caption, std::string_view text) override;
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override;

  GlyphRenderer& Glyphs() override { return glyphs_; }
  void Trace(std::string_view, std::string_view) override {}
  bool IsHeadless() const override { return false; }

  // --- called from the GTK signal handlers ----------------------------------
  void OnDraw(cairo_t* cr);
  bool OnPointerEvent(const GdkEvent* event);
  bool OnKeyPress(const GdkEvent* event);
  void OnMenuActivate(GtkWidget* item);
  void OnTimerTick(uint32_t id);
  static int OnTimerSource(void* slot);  // a GSourceFunc

 private:
  // Where the 640x480 picture sits inside the drawing area: scale and offset.
  struct Placement {
    double scale = 1.0;
    double left = 0.0;
    double top = 0.0;
  };
  struct MenuEntry {
    GtkWidget* widget = nullptr;
    unsigned long handler = 0;  // "activate" handler, blocked while we set the check
    bool checked = false;
  };
  struct TimerSlot {
    DesktopPlatform* owner = nullptr;
    uint32_t id = 0;
    unsigned source = 0;
  };

  void BuildWindow();
  Placement CurrentPlacement() const;
  bool ToPictureCoordinates(double x, double y, int* px, int* py) const;
  void ConvertToSurface(const PixelRect& area);
  void PushPointer(MessageKind kind, int x, int y);
  void PushChar(uint32_t unicode);
  GtkWidget* NewMenuItem(const MenuItemSpec& item, bool checkable);
  void ApplyCheck(MenuEntry& entry, bool checked);
  void EnterFullScreen();
  void LeaveFullScreen();
  // Runs the main context, blocking, until `deadline_ms` or (when
  // `until_message`) until a message is queued.
  void RunUntil(uint32_t deadline_ms, bool until_message);

  GlyphRenderer& glyphs_;
  int64_t start_us_ = 0;
  MessageQueue queue_;
  WindowPicture picture_;
  cairo_surface_t* surface_ = nullptr;  // the picture as xRGB, what exposes draw from
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkWidget* overlay_ = nullptr;  // holds the picture, and the menu bar in full screen
  GtkWidget* area_ = nullptr;
  std::map<uint32_t, MenuEntry> menu_items_;
  std::map<uint32_t, std::unique_ptr<TimerSlot>> timers_;
  bool full_screen_ = false;
  bool menu_visible_ = true;
  bool emulated_full_screen_ = false;  // no window manager took the request: we placed the window
  int saved_x_ = 0, saved_y_ = 0;
};

}  // namespace velq
