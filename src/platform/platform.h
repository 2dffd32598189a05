// The seam between the engine and the machine.
//
// Engine code (core, shell, graphics, text, sound, persist) reaches the
// operating system only through the interfaces in this header and the small
// headers it includes. Two backends implement `Platform`: the headless one
// (virtual clock, scripted input, transcript) and the desktop one (GTK 3).
// Strings crossing the seam are Shift-JIS (code page 932) bytes unless a
// name says otherwise; backends convert to UTF-8 at their own edges.
//
// The top of platform/ holds this seam and nothing else: the headers below
// are its parts and plain value types. What backends share among
// themselves lives in platform/common/, and engine code never includes it
// (tests/boundary holds the list of what it may include).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/controls.h"
#include "platform/cursor_file.h"
#include "platform/diagnostics.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/end_signals.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/frame_pacing.h"
#include "platform/input_dialog.h"
#include "platform/movie.h"
#include "platform/pixel_rect.h"
#include "platform/player_wait.h"
#include "platform/plugins.h"
#include "platform/run_end.h"
#include "platform/save_folder.h"
#include "platform/screenshots.h"
#include "platform/settings.h"
#include "platform/temp_dir.h"
#include "platform/text_out.h"
#include "platform/window_menu.h"
#include "platform/zeroed_memory.h"

namespace velq {

// ---------------------------------------------------------------------------
// Messages: what the backends turn OS events into. The window procedure
// (shell) is the only consumer; backends only translate.
enum class MessageKind : uint8_t {
  kMouseMove,
  kLButtonDown,
  kLButtonUp,
  kRButtonDown,
  kRButtonUp,
  kChar,      // param: the character code (space 0x20, Enter 0x0D, ...)
  kTimer,     // param: timer identifier
  kCommand,   // param: menu command identifier
  kClose,     // the close box, or a posted close request
  kCdNotify,  // param: 1 when the CD device reports success
  kPaint,     // the window needs repainting from the window picture
  kControl,   // param: a Control (platform/controls.h): a key, the wheel, a pad button
  kHold,      // param: a HeldControl; x: 1 pressed, 0 released
};

struct Message {
  MessageKind kind = MessageKind::kPaint;
  int32_t x = 0;  // client coordinates, 640x480 space
  int32_t y = 0;
  uint32_t param = 0;
};

// ---------------------------------------------------------------------------
// The window picture: 640x480, 24 bits, rows bottom-up, blue-green-red,
// 1,920 bytes a row. The engine writes into it and then calls Present for
// the changed area; the backend shows it and serves exposes from it.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kScreenStride = kScreenWidth * 3;
inline constexpr PixelRect kScreenRect{0, 0, kScreenWidth, kScreenHeight};

struct WindowPicture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenStride * kScreenHeight);
  uint8_t* PixelAt(int x, int y) { return pixels.data() + (kScreenHeight - 1 - y) * kScreenStride + x * 3; }
};

// ---------------------------------------------------------------------------
// Everything the engine asks of the machine. The parts that stand on their
// own are interfaces of their own, in headers of their own: frame pacing
// (frame_pacing.h), the menu bar (window_menu.h) and the modal boxes
// (dialogs.h), offered as bases so that a caller names them as before; the
// sound channels and the glyphs are objects the platform hands out.
class Platform : public FramePacing, public WindowMenu, public Dialogs {
 public:
  virtual ~Platform() = default;

  // --- message queue -------------------------------------------------------
  // Takes the oldest pending message. Returns false when none is pending
  // (the desktop backend first lets GTK deliver one event, so the window
  // stays live). An empty poll advances the headless clock by 1 ms.
  virtual bool TakeMessage(Message* out) = 0;
  // Looks at the oldest pending message without removing it.
  virtual bool PeekMessage(Message* out) = 0;
  // Removes every pending message of the given kinds; returns how many.
  // `limit` bounds how many are removed (0: all).
  virtual int RemoveMessages(std::initializer_list<MessageKind> kinds, int limit = 0) = 0;
  virtual void PostMessage(const Message& message) = 0;
  // Blocks until a message is pending or the clock reaches `deadline_ms`.
  // Never spins: the desktop backend sleeps in poll(), the headless one
  // moves its virtual clock to the next scripted event or the deadline.
  virtual void WaitMessage(uint32_t deadline_ms) = 0;

  // --- clock ----------------------------------------------------------------
  virtual uint32_t NowMs() = 0;           // millisecond tick count
  virtual void SleepMs(uint32_t ms) = 0;  // 0: give up the time slice only
  // The engine did a costly step without waiting (an engine start, a
  // reset, a picture load). A real clock has moved by itself; a virtual
  // one counts `ms` so that a script looping through such steps still
  // reaches the end of a bounded run. Input that comes due is delivered.
  virtual void CountWork(uint32_t ms) { (void)ms; }
  // Periodic timer messages (kTimer with `id` as param).
  virtual void StartTimer(uint32_t id, uint32_t period_ms) = 0;
  virtual void StopTimer(uint32_t id) = 0;
  // Whether the ticks of timer `id` wake a wait by themselves (they do
  // unless told otherwise; the setting is the id's and outlasts a stop and
  // start). A timer with nothing to do at the moment says so: its ticks
  // still come, but with the next wake for something else, so an idle game
  // sleeps until the player acts. A virtual clock has no use for it.
  virtual void SetTimerWakes(uint32_t id, bool wakes) {
    (void)id;
    (void)wakes;
  }

  // --- window ---------------------------------------------------------------
  virtual void SetTitle(std::string_view title) = 0;
  virtual void ShowMainWindow() = 0;
  virtual WindowPicture& Picture() = 0;
  // Shows the given area of the window picture on screen.
  virtual void Present(const PixelRect& area) = 0;
  // Makes `area` (inside the window) of the window picture the same area
  // of `pixels`, a whole picture laid out as the window picture is, and
  // shows it. A backend may show it straight from `pixels` and leave the
  // copy until Picture() is asked for.
  virtual void PresentCopy(const uint8_t* pixels, const PixelRect& area) {
    WindowPicture& picture = Picture();
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(picture.PixelAt(area.left, y), pixels + (kScreenHeight - 1 - y) * kScreenStride + area.left * 3,
                  static_cast<size_t>(area.Width()) * 3);
    Present(area);
  }
  // Full screen on or off. The desktop backend emulates it: the display
  // mode never changes, the picture is scaled with its aspect kept.
  // Returns false when the switch could not be made.
  virtual bool SetFullScreen(bool on) = 0;
  // The pointer position in window coordinates, when it is over the window.
  virtual bool PointerPosition(int* x, int* y) = 0;

  // --- the player's settings --------------------------------------------------
  // Whether the settings the player changes (auto-forward) are read from
  // and kept in the settings store (platform/settings.h) for the next run.
  // A headless run neither reads nor writes them: it is its game and its
  // input alone, the same every time, and a play-through leaves nothing.
  virtual bool KeepsPlayerSettings() { return true; }

  // --- cursor -----------------------------------------------------------------
  // The pointer's look over the picture: `images` (animated when it has
  // several steps), or the standard arrow when null. `name` is the file the
  // script named, for the transcript. The platform keeps its own copy.
  virtual void SetCursor(std::string_view name, const CursorImages* images) = 0;

  // --- sound ------------------------------------------------------------------
  // The four sound channels and their mixer (platform/audio.h).
  virtual AudioOutput& Audio() = 0;

  // --- movies ---------------------------------------------------------------
  // Opens the movie file at `path` (a path on disk) for playing in the
  // window; its sound track, if any, plays through the backend's sound
  // output from the first frame on.
  virtual MovieOpenResult OpenMovie(const std::string& path) = 0;

  // --- glyphs -----------------------------------------------------------------
  virtual GlyphRenderer& Glyphs() = 0;

  // --- transcript -------------------------------------------------------------
  // One transcript line `<ms> <kind>: <payload>` (payload Shift-JIS). The
  // headless backend writes it to standard output; the desktop ignores it.
  virtual void Trace(std::string_view kind, std::string_view payload) = 0;

  // A fatal script error as one line for the person running the program,
  // UTF-8: `<file>:<line>: <title>: <message>`. Written to standard error,
  // while the box waits in a window; a script check keeps its own report.
  virtual void ReportFatal(std::string_view line) { Diagnostic(line); }

  // A short notice for the player (Shift-JIS), such as the script loaded
  // again: a `notice` line in a transcript; the desktop shows it in the
  // window's title for a few seconds.
  virtual void ShowNotice(std::string_view text) { Trace("notice", text); }

  // Watches the files of the current folder with these names (ASCII case
  // ignored): once a change to one (written, made, removed, renamed) has
  // settled, a kControl message with Control::kReload is posted. Called
  // once a run; headless runs watch nothing.
  virtual void WatchFiles(const std::vector<std::string>& names) { (void)names; }

  // --- waiting for the player ---------------------------------------------
  // The engine starts one wait for the player (written as `wait: <kind>`)
  // and later ends it; waits nest (the right-click menu of a click wait),
  // the inner one ending first. `advance` lives until the matching end; the
  // headless backend asks it where a scripted `advance` clicks.
  virtual void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) {
    (void)advance;
    Trace("wait", PlayerWaitName(kind));
  }
  virtual void EndPlayerWait() {}
  // Right after BeginPlayerWait for a choice or button wait: what it
  // offers. A play ignores it; the branch explorer picks from it.
  virtual void OfferPlayerWaitItems(const PlayerWaitItems& items) { (void)items; }
  // True where nobody watches the frames in between (the branch explorer):
  // a transition shows its last frame at once and a line of text all at
  // once; the clock still moves on by what they would take. A play, in the
  // window or headless, draws every frame.
  virtual bool SkipsFrames() const { return false; }

  // --- text out ---------------------------------------------------------------
  // Where the lines the player sees go (platform/text_out.h); null while
  // nothing takes them. The text display is its only caller.
  virtual TextOut* LineOutput() { return nullptr; }
};

}  // namespace velq
