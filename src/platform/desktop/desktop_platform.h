// The desktop backend: a GTK 3 window with the menu bar, native message
// boxes and the window picture. DesktopPlatform only puts together the
// parts, each of which owns its own state:
//
//   DesktopLoop     desktop_loop.h         queue, clock, window timers, passes
//   DesktopSound    desktop_sound.h        the sound card, opened beside the window
//   DesktopMenuBar  desktop_menu.h         the menu bar and its commands
//   DesktopWindow   desktop_window.h       the window, its size and place, full screen
//   Presenter       desktop_presenter.h    the picture on the screen, frames shown ahead
//   FrameClock      desktop_frame_clock.h  frames paced by the display's refresh
//   DesktopInput    desktop_input.h        close box, pointer, wheel and keys to messages
//   DesktopGamepad  desktop_gamepad.h      game controllers to messages
//   DesktopCursor   desktop_cursor.h       the mouse cursor over the picture
//   DesktopDialogs  desktop_dialogs.h      message boxes and the input dialog
//   DesktopReload   desktop_reload.h       script files watched, the notice in the title
//
// and the waits, which join the loop's passes with what else may end them
// (a frame ready, frames shown ahead that ended). GTK callbacks only
// translate events into `Message` values on the loop's queue; nothing here
// runs engine code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/desktop_clipboard.h"
#include "platform/desktop/desktop_cursor.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/desktop_frame_clock.h"
#include "platform/desktop/desktop_gamepad.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/desktop_loop.h"
#include "platform/desktop/desktop_menu.h"
#include "platform/desktop/desktop_presenter.h"
#include "platform/desktop/desktop_reload.h"
#include "platform/desktop/desktop_sound.h"
#include "platform/desktop/desktop_window.h"
#include "platform/platform.h"

namespace velq {

class DesktopPlatform;

// Opens the display; nothing when there is none. `start_scale` (1 to
// kMaxWindowScale; 0: none given) is the --scale factor the window opens at.
std::unique_ptr<DesktopPlatform> CreateDesktopPlatform(GlyphRenderer& glyphs, int start_scale = 0);
// Every thread of the program allocates from the main heap. The font
// thread, the toolkit's and the sound's allocate little and rarely, but
// each would get a malloc arena of its own that keeps its freed pages: a
// few hundred KiB resident that a window does not need. Called before
// the first thread starts (CreateDesktopPlatform calls it too); a user's
// own MALLOC_ARENA_MAX wins.
void ShareOneHeap();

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
  void PostMessage(const Message& message) override { loop_.Push(message); }
  void WaitMessage(uint32_t deadline_ms) override;

  uint32_t NowMs() override { return loop_.NowMs(); }
  void SleepMs(uint32_t ms) override;
  void StartTimer(uint32_t id, uint32_t period_ms) override { loop_.StartTimer(id, period_ms); }
  void StopTimer(uint32_t id) override { loop_.StopTimer(id); }
  void SetTimerWakes(uint32_t id, bool wakes) override { loop_.SetTimerWakes(id, wakes); }

  void SetTitle(std::string_view title) override { window_.SetTitle(title); }
  void ShowMainWindow() override { window_.Show(); }
  WindowPicture& Picture() override { return presenter_.Picture(); }
  void Present(const PixelRect& area) override;
  void PresentCopy(const uint8_t* pixels, const PixelRect& area) override;
  bool SetFullScreen(bool on) override;
  bool PointerPosition(int* x, int* y) override { return input_.PointerPosition(x, y); }
  // Frames go out with the window's frame clock, one a refresh of the display.
  bool PacesFrames() const override { return true; }
  bool WaitFrame(uint32_t deadline_ms) override;
  bool CanShowFramesAhead() override { return presenter_.CanShowFramesAhead(); }
  bool ShowFramesAhead(const FramesAhead& ahead) override { return presenter_.ShowFramesAhead(ahead); }
  bool FramesAheadShowing() override { return presenter_.FramesAheadShowing(); }
  void DropFramesAhead() override { presenter_.DropFramesAhead(); }

  void SetMenuBar(const MenuBar& menu) override { menu_bar_.Set(menu); }
  void SetMenuChecked(uint32_t id, bool checked) override { menu_bar_.SetChecked(id, checked); }
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override { menu_bar_.Insert(before_id, item); }
  void SetMenuVisible(bool visible) override { menu_bar_.SetVisible(visible); }
  void DeleteMenuBarEntry(int32_t position) override { menu_bar_.DeleteEntry(position); }

  void MessageBoxOk(std::string_view caption, std::string_view text) override { dialogs_.Ok(caption, text); }
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override {
    return dialogs_.YesNo(caption, text);
  }
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override {
    return dialogs_.Input(request, check);
  }
  // Over the picture only; an animated cursor steps on a GLib timeout.
  void SetCursor(std::string_view, const CursorImages* images) override { cursor_.Set(images); }

  AudioOutput& Audio() override { return sound_.Output(); }
  MovieOpenResult OpenMovie(const std::string& path) override;
  GlyphRenderer& Glyphs() override { return glyphs_; }
  void Trace(std::string_view, std::string_view) override {}
  // The lines shown go to the clipboard while its toggle is on, and to
  // `out` (not owned; null: nowhere).
  void SetLineOutput(TextOut* out) { clipboard_.SetNext(out); }
  TextOut* LineOutput() override { return &clipboard_; }
  void ShowNotice(std::string_view text) override { reload_.Notice(text); }
  void WatchFiles(const std::vector<std::string>& names) override { reload_.Watch(names); }

 private:
  // Runs the loop's passes, blocking, until `deadline_ms`, or (when
  // `until_message`) until a message is queued or frames shown ahead ended
  // by themselves, or (when `until_frame`) until the frame clock is ready.
  void RunUntil(uint32_t deadline_ms, bool until_message, bool until_frame = false);

  // In the order they are made; the destructor lets go of the window's
  // parts before the window itself.
  GlyphRenderer& glyphs_;
  DesktopSound sound_;
  DesktopLoop loop_;
  DesktopClipboard clipboard_;
  DesktopMenuBar menu_bar_{loop_};
  DesktopWindow window_;
  Presenter presenter_{window_.Widget(), window_.Area(), loop_};
  FrameClock frames_{window_.Area(), loop_};
  DesktopInput input_{window_.Widget(), window_.Area(), presenter_, loop_};
  DesktopCursor cursor_{window_.Widget(), window_.Area(), loop_};
  DesktopDialogs dialogs_{window_.Widget(), loop_};
  DesktopReload reload_{window_.Widget(), loop_};
  DesktopGamepad gamepad_{[this] { return sound_.OpeningDone(); },
                          [this] {
                            return FocusState{input_.Focused(), input_.FocusLosses()};
                          }};
};

}  // namespace velq
