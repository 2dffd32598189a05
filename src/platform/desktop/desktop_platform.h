// The desktop backend: a GTK 3 window with the menu bar, native message
// boxes and the window picture, scaled to fit the window (and the monitor
// in full screen) with its shape kept: whole factors sharp, the rest smooth.
//
// There is no gtk_main: the engine pumps, one pass of the GLib main context
// at a time (prepare, query, poll, check, dispatch only what is ready).
// WaitMessage and SleepMs block in that poll() until a descriptor is ready,
// a GLib source comes due, the deadline passes or a window timer ticks. The
// window timers are our own bookkeeping, not GLib sources; a timer the
// engine has said has no work wakes nobody (its ticks come with the next
// wake for something else), so an idle wait sleeps until the player acts or
// an animation steps, and while GLib has nothing to do a wake is one bare
// poll(), not a pass. The click wait's cursor does not even wake it: the X
// server shows its steps by itself (ShowFramesAhead, timed_frames.h). TakeMessage and
// PeekMessage run a non-blocking pass only when one could do something
// (see Quiet). GTK callbacks only translate
// events into `Message` values on our own queue; nothing here runs engine
// code.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "platform/desktop/audio_while_opening.h"
#include "platform/desktop/timed_frames.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/window_fit.h"

// Opaque toolkit types, so that including this header pulls in no GTK.
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef union _GdkEvent GdkEvent;
typedef struct _GPollFD GPollFD;
typedef struct _GdkCursor GdkCursor;
typedef struct _GdkFrameClock GdkFrameClock;
typedef struct _GdkWindow GdkWindow;
struct _XImage;
struct _XDisplay;
struct _XGC;

namespace velq {

// Opens the display; nothing when there is none. `start_scale` (1 to
// kMaxWindowScale; 0: none given) is the --scale factor the window opens at.
std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer& glyphs, int start_scale = 0);

class DesktopPlatform : public Platform {
 public:
  // Call only after gtk_init_check succeeded (CreateDesktopPlatform does).
  explicit DesktopPlatform(GlyphRenderer& glyphs, int start_scale = 0);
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
  void SetTimerWakes(uint32_t id, bool wakes) override;

  void SetTitle(std::string_view title) override;
  void ShowMainWindow() override;
  WindowPicture& Picture() override { return picture_; }
  void Present(const PixelRect& area) override;
  bool SetFullScreen(bool on) override;
  bool PointerPosition(int* x, int* y) override;
  // Frames go out with the window's frame clock, one a refresh of the display.
  bool PacesFrames() const override { return true; }
  bool WaitFrame(uint32_t deadline_ms) override;
  // On X11, at 1x or a whole factor in a window: the X server shows them.
  bool CanShowFramesAhead() override;
  bool ShowFramesAhead(const FramesAhead& ahead) override;
  bool FramesAheadShowing() override { return timed_frames_ && timed_frames_->Showing(); }
  void DropFramesAhead() override;

  void SetMenuBar(const MenuBar& menu) override;
  void SetMenuChecked(uint32_t id, bool checked) override;
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override;
  void SetMenuVisible(bool visible) override;
  void DeleteMenuBarEntry(int32_t position) override;

  void MessageBoxOk(std::string_view caption, std::string_view text) override;
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override;
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override;
  // Over the picture only; an animated cursor steps on a GLib timeout.
  void SetCursor(std::string_view name, const CursorImages* images) override;

  AudioOutput& Audio() override;
  MovieOpenResult OpenMovie(const std::string& path) override;
  GlyphRenderer& Glyphs() override { return glyphs_; }
  void Trace(std::string_view, std::string_view) override {}

  // --- called from the GTK signal handlers ----------------------------------
  void OnDraw(cairo_t* cr);
  bool OnPointerEvent(const GdkEvent* event);
  bool OnKeyPress(const GdkEvent* event);
  void OnMenuActivate(GtkWidget* item);
  // The window's own size and place, kept while it is not in full screen.
  void OnAreaResized(int width, int height);
  void OnWindowMoved();
  // The window's layout, mapping or full screen changed: where a direct
  // present goes is worked out again, and frames shown ahead end.
  void ForgetDirectTarget();

 private:
  // Where the 640x480 picture sits inside the drawing area: scale and
  // offset in the area's logical pixels, and the same in device pixels.
  struct Placement {
    double scale = 1.0;  // across; down differs by less than a pixel over the picture
    double scale_y = 1.0;
    double left = 0.0;
    double top = 0.0;
    PictureFit fit;
    int device_scale = 1;  // device pixels per logical pixel
  };
  struct MenuEntry {
    GtkWidget* widget = nullptr;
    unsigned long handler = 0;  // "activate" handler, blocked while we set the check
    bool checked = false;
  };
  static constexpr int64_t kNever = INT64_MAX;
  struct WindowTimer {
    int64_t period_us = 0;
    int64_t due_us = 0;  // monotonic time of the next tick
  };

  void BuildWindow();
  void WatchEndSignals();
  Placement CurrentPlacement() const;
  bool ToPictureCoordinates(double x, double y, int* px, int* py) const;
  void ConvertToSurface(const PixelRect& area);
  // The picture at its whole factor with nearest neighbour, for the
  // smoothing of the rest; the part under the clip of `cr` is brought up
  // to date.
  cairo_surface_t* SharpPicture(cairo_t* cr, const Placement& p);
  void DropSharpPicture();
  // Shows a small change (a cursor cell, a character) straight on the X
  // window from the picture, sparing the toolkit's whole paint cycle,
  // which costs about half a millisecond a frame whatever its size. False
  // where that cannot be done, and the change goes the toolkit's way:
  // not X11, not shown, full screen (the menu floats over the picture
  // there), a fractional or hi-DPI size, or a large area.
  bool PresentDirectly(const PixelRect& area);
  // Where a direct present goes: the toplevel's X window (null where one
  // cannot be made) and the picture's place in it, worked out once and kept
  // until the window's layout, mapping or full screen changes.
  struct DirectTarget {
    GdkWindow* window = nullptr;
    _XDisplay* display = nullptr;  // the window's, on X11
    unsigned long xid = 0;
    int x = 0, y = 0;  // the drawing area's corner in `window`
    Placement p;
    bool direct = false;  // at a whole factor: changes can be put there
  };
  const DirectTarget& CurrentDirectTarget();
  // At 1x on X11: puts the shown area of the picture on the target's X
  // window at (x, y) with one request. False where the server's pixels
  // differ from the picture's words.
  bool PutPictureArea(const DirectTarget& t, int x, int y, const PixelRect& shown);
  // Frees the X image and context of PutPictureArea.
  void DropPutImage();
  // Whether the target's X window takes the picture's xRGB words as its
  // pixels (a 24-bit true-colour visual); found once.
  bool TakesPictureWords(const DirectTarget& t);
  // The whole factor the target shows the picture at; 0: none.
  static int WholeFactor(const DirectTarget& t);
  // The window's start size and place: --scale, the settings store, the
  // size and place it had last time, or the default; once, before it shows.
  void PlaceAtStart();
  // The rows the menu bar takes in a window, shown or not at the moment
  // (leaving full screen, the window is sized before it shows again).
  int MenuBarHeight();
  // Writes the size and place the window had last (out of full screen).
  void RememberGeometry();
  void PushPointer(MessageKind kind, int x, int y);
  void PushChar(uint32_t unicode);
  GtkWidget* NewMenuItem(const MenuItemSpec& item, bool checkable);
  void ApplyCheck(MenuEntry& entry, bool checked);
  void EnterFullScreen();
  void LeaveFullScreen();
  // Runs the main context, blocking, until `deadline_ms`, or (when
  // `until_message`) until a message is queued, or (when `until_frame`)
  // until FrameReady.
  void RunUntil(uint32_t deadline_ms, bool until_message, bool until_frame = false);
  // A picture presented now goes out with the next refresh without taking
  // the place of one still waiting for it: the frame clock has ticked since
  // the last Present (or, with no tick coming, as while the window is
  // hidden, a fallback frame time has passed).
  bool FrameReady() const;
  int64_t FrameFallbackUs() const;
  // Keeps a tick callback on the frame clock while frames are asked for;
  // it counts the refreshes and goes by itself once none is asked for.
  void WatchFrames();
  static int OnFrameTick(GtkWidget* widget, GdkFrameClock* clock, void* data);
  // One pass of the main context that sleeps in poll() until `wake_us`
  // (monotonic; kNever: no limit) at the latest, sooner when a descriptor
  // is ready or a GLib source comes due; then the due timer ticks are queued.
  void Pass(int64_t wake_us);
  // True when a pass now would find nothing to do: the last one ran no
  // source, no toolkit call came since, no GLib source is due yet and no
  // descriptor of the last pass is ready (as a poll found less than
  // kPollStillHoldsUs ago, or now when `fresh`).
  bool Quiet(bool fresh = false);
  static constexpr int64_t kPollStillHoldsUs = 1000;
  // When Quiet: sleeps on the last pass's descriptors until `wake_us` or
  // the GLib timeouts, whichever is first. False when a descriptor became
  // ready (or poll failed): then a pass must follow.
  bool SleepQuietly(int64_t wake_us);
  // A toolkit call may have added sources or read X events: the next
  // TakeMessage or PeekMessage runs a pass.
  void Touch() { settled_ = false; }
  // Queues one tick of every window timer that is due at `now_us`.
  void PushDueTicks(int64_t now_us);
  // The next wake the timers and the sound need: the next tick of a timer
  // whose ticks wake, and when the sound has work of its own.
  int64_t NextTimedWorkUs();
  // A CD track that ended becomes a kCdNotify message; without a device
  // the mixer is moved on to the wall clock first.
  void TakeAudioReports();
  // The custom cursor: one GdkCursor a frame, shown step by step.
  void ClearCursor();
  void ShowCursorStep();
  static int OnCursorTimer(void* data);

  struct CursorStep {
    size_t frame = 0;
    uint32_t ms = 0;
  };

  GlyphRenderer& glyphs_;
  // Opened on a thread of its own while the window is built; audio_ holds
  // it from its first use on.
  std::future<std::unique_ptr<SdlAudio>> audio_opening_;
  std::unique_ptr<SdlAudio> audio_;
  SdlAudio& AudioDevice();  // waits for the opening
  SdlAudio* AudioIfOpen();  // null while it goes on
  AudioWhileOpening audio_while_opening_{
      [this]() -> AudioOutput* { return AudioIfOpen() ? &audio_->Mixer() : nullptr; },
      [this]() -> AudioOutput& { return AudioDevice().Mixer(); }};
  int64_t start_us_ = 0;
  MessageQueue queue_;
  WindowPicture picture_;
  cairo_surface_t* surface_ = nullptr;  // the picture as xRGB, what exposes draw from
  cairo_surface_t* sharp_ = nullptr;    // the picture at a whole factor; only while one is needed
  int start_scale_ = 0;                 // --scale; 0: none given
  bool shown_ = false;
  WindowSize windowed_size_;  // the picture area's size in a window, logical pixels
  std::optional<WindowPosition> windowed_position_;
  // After leaving full screen, until the area has left the full-screen size
  // it had: the toolkit may still report that size meanwhile.
  bool settling_ = false;
  WindowSize full_area_;
  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkWidget* overlay_ = nullptr;  // holds the picture, and the menu bar in full screen
  GtkWidget* area_ = nullptr;
  std::map<uint32_t, MenuEntry> menu_items_;
  std::map<uint32_t, WindowTimer> timers_;
  std::set<uint32_t> quiet_timers_;  // ids whose ticks wake nobody (SetTimerWakes)
  std::vector<GPollFD> poll_fds_;  // the descriptors of the last pass
  int poll_count_ = 0;
  int64_t glib_due_us_ = 0;  // when the last pass's GLib timeouts come due
  int64_t nothing_ready_us_ = INT64_MIN / 2;  // when a poll last found no descriptor ready
  bool settled_ = false;
  bool full_screen_ = false;
  bool menu_visible_ = true;
  bool emulated_full_screen_ = false;  // no window manager took the request: we placed the window
  std::vector<GdkCursor*> cursor_frames_;
  std::vector<CursorStep> cursor_steps_;
  size_t cursor_step_ = 0;
  unsigned cursor_timer_ = 0;       // GLib source id, 0: none
  unsigned end_signal_source_ = 0;  // GLib source watching the signal pipe
  unsigned frame_tick_id_ = 0;      // tick callback of the frame clock, 0: none
  bool frame_asked_ = false;        // WaitFrame was called since the last tick
  uint64_t frame_ticks_ = 0;        // refreshes counted by the tick callback
  uint64_t present_tick_ = 0;       // frame_ticks_ at the last Present
  int64_t present_us_ = 0;          // monotonic time of the last Present
  // The picture's surface as an X image, and the context it is put with
  // onto the toplevel's X window (see PutPictureArea).
  _XImage* put_image_ = nullptr;
  _XGC* put_gc_ = nullptr;
  unsigned long put_gc_window_ = 0;
  bool put_unusable_ = false;  // the visual does not take the picture's words
  std::optional<DirectTarget> direct_target_;
  // Frames the X server shows by itself (ShowFramesAhead); opened at the
  // first use, never again once that failed.
  std::unique_ptr<TimedFrames> timed_frames_;
  bool timed_frames_tried_ = false;
  PixelRect ahead_area_;             // what they cover in the picture; empty: none up
  FramesAhead ahead_;                // what was handed over last
  // Ending by itself, a hand-over leaves the frame up in the picture.
  void KeepShownFrame();
  // At a fractional size: each picture's frame drawn as the window would
  // draw it, over the `device` pixels (in the drawing area) that the
  // `covered` part of the picture reaches.
  bool RenderFramesAhead(const FramesAhead& ahead, const Placement& p, PixelRect* device, PixelRect* covered,
                         std::vector<std::vector<uint32_t>>* pictures);
  // Draws the picture and the bars around it as placed by `p`.
  void PaintPicture(cairo_t* cr, const Placement& p);
  bool ahead_ended_itself_ = false;  // ended by a change of the window: the wait returns to say so
};

}  // namespace velq
