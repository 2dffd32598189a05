// The headless backend: a virtual clock, scripted input, the window picture
// kept in memory and a transcript on standard output.
//
// The clock starts at 0 and moves only when the engine sleeps, waits, or
// polls an empty queue (1 ms a poll; 1 ms per 10,000 per-statement yields),
// so every run of the same game and the same input is identical. When the
// scripted input is used up and ten virtual minutes pass with nothing shown
// or taken but timer ticks, the run ends ("no input", status 3); a longer
// wait of the engine's own choosing runs to its end first.
//
// An `advance` line is held from its time until the engine is in a wait for
// the player that takes a click (a click wait, a choice or a button wait;
// never a timed pause): then the pointer moves where the wait says and a
// left click is delivered. One advance goes to one wait; several wait their
// turn in order. Advances still held when the run ends do nothing.
//
// Nobody sees a frame here unless something looks, so the frames of a
// transition are held (HoldFrame) and only the one up when something looks
// is drawn: a screenshot (a `shot` line, the final one), the engine taking
// or peeking at any message but a timer tick (input, a repaint, the CD's
// report: what the engine does with it may read the window picture or
// change what the transition draws from), the engine reaching for the
// window picture itself, or the transition's end. The clock, the
// transcript and every picture come out as if each frame had been drawn.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/common/message_queue.h"
#include "platform/headless/input_script.h"
#include "platform/platform.h"

namespace velq {

struct HeadlessOptions {
  std::string input_file;  // empty: no scripted input
  std::optional<uint32_t> until_ms;
  std::string screenshot_file;  // written when the run ends
  FILE* transcript = stdout;
  // Draws every frame as it comes, as a display would: for tests and
  // benchmarks that compare the two ways.
  bool draw_every_frame = false;
};

// The PNG file of a 640x480 bottom-up BGR picture; nothing when it cannot
// be encoded.
std::optional<std::vector<uint8_t>> EncodePng(const WindowPicture& picture);

// Writes it to `path`; false with `error` (the reason, for a person) when
// the file could not be written whole, in which case no file is left.
bool WritePng(const std::string& path, const WindowPicture& picture, std::string* error);

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(HeadlessOptions options, std::vector<InputEvent> events, GlyphRenderer& glyphs);
  ~HeadlessPlatform() override;

  bool TakeMessage(Message* out) override;
  bool PeekMessage(Message* out) override;
  int RemoveMessages(std::initializer_list<MessageKind> kinds, int limit = 0) override;
  void PostMessage(const Message& message) override;
  void WaitMessage(uint32_t deadline_ms) override;

  uint32_t NowMs() override { return now_ms_; }
  void SleepMs(uint32_t ms) override;
  void CountWork(uint32_t ms) override { AdvanceTo(now_ms_ + ms); }
  // Lifts the --until bound, for a test that goes on driving an engine the
  // bound stopped (saving and loading in the state it was stopped in).
  void LiftUntil() { options_.until_ms.reset(); }
  void StartTimer(uint32_t id, uint32_t period_ms) override;
  void StopTimer(uint32_t id) override;

  void SetTitle(std::string_view title) override;
  void ShowMainWindow() override { shown_ = true; }
  WindowPicture& Picture() override {
    DrawHeldFrame();
    return picture_;
  }
  void Present(const PixelRect&) override {}
  bool HoldFrame(HeldFrame* frame) override;
  bool SetFullScreen(bool on) override {
    full_screen_ = on;
    return true;
  }
  bool PointerPosition(int* x, int* y) override;

  void SetMenuBar(const MenuBar& menu) override;
  void SetMenuChecked(uint32_t id, bool checked) override;
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override;
  void SetMenuVisible(bool visible) override { menu_visible_ = visible; }
  void DeleteMenuBarEntry(int32_t position) override;

  void MessageBoxOk(std::string_view caption, std::string_view text) override;
  // The transcript's box line is the message as the script raised it.
  void MessageBoxAt(std::string_view caption, std::string_view text, std::string_view) override {
    MessageBoxOk(caption, text);
  }
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override;
  // Queued `type` entries answer in turn; each refused one is traced as
  // its box and the next is taken. The accepted one is traced as `input`.
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override;
  // Traced as `cursor: <name>`, or `cursor: off` for the standard arrow.
  void SetCursor(std::string_view name, const CursorImages* images) override;
  // A run is its game and its input: the player's settings stay out of it.
  bool KeepsPlayerSettings() override { return false; }

  // No device: the mixer follows the virtual clock, so pieces end and
  // loops come round in virtual time, and MIDI plays without a SoundFont.
  AudioOutput& Audio() override { return audio_; }
  MixerAudio& Mixer() { return audio_; }
  // Frames are decoded on the virtual clock (the mixer's track follows it),
  // so a screenshot taken during a movie shows the frame due then.
  MovieOpenResult OpenMovie(const std::string& path) override;
  GlyphRenderer& Glyphs() override { return glyphs_; }
  void Trace(std::string_view kind, std::string_view payload) override;
  // Written as `wait: <kind>`; not activity for the idle rule (a game that
  // pauses in a loop is still idle).
  void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) override;
  void EndPlayerWait() override;
  // The lines shown go to `out` (not owned; null: nowhere). The transcript
  // is written as before.
  void SetLineOutput(TextOut* out) { line_output_ = out; }
  TextOut* LineOutput() override { return line_output_; }
  // Advances that came due and have not been delivered yet.
  size_t HeldAdvances() const { return held_advances_; }

  // For tests and the end of the run.
  const MenuBar& Menu() const { return menu_; }
  bool MenuChecked(uint32_t id) const;
  bool MenuVisible() const { return menu_visible_; }
  bool Shown() const { return shown_; }
  bool FullScreen() const { return full_screen_; }
  const std::string& Title() const { return title_; }
  // Takes the next `type` entry for an input dialog, as written (UTF-8,
  // like the transcript): one already due, else the clock runs on to the
  // next `type` line while the game behind the dialog takes no input (see
  // TakenByModalDialog). Ends the run with ExitReason::kNoInput when the
  // input holds no `type` line still to come.
  std::string TakeTypedEntry();
  // The cursor set last: its name, empty for the standard arrow.
  const std::string& CursorName() const { return cursor_name_; }
  void WriteFinalScreenshot();

  // What the branch explorer puts back before each branch: the window
  // picture, the pointer and its cursor. The clock, its timers and the
  // sound mixer run on across branches (the mixer follows the clock, which
  // never goes back); the queue is emptied, as a branch starts between
  // statements, where no input is pending.
  struct BranchState {
    WindowPicture picture;
    int pointer_x = 0, pointer_y = 0;
    std::string cursor_name;
  };
  void SaveBranch(BranchState* out) const;
  void RestoreBranch(const BranchState& state);
  // True once a `shot` line or the final screenshot could not be written;
  // each failure was said on standard error. The run still goes on.
  bool ScreenshotFailed() const { return screenshot_failed_; }

 private:
  TextOut* line_output_ = nullptr;
  // Moves the clock, delivering events and timer ticks; with
  // `stop_at_message`, stops early where a CD track's end is reported.
  void AdvanceTo(uint32_t target_ms, bool stop_at_message = false);
  void ExpectWakeAt(uint32_t deadline_ms);
  void DeliverDue();
  void Deliver(const InputEvent& event);
  void DeliverControl(const InputEvent& event);
  // True when `event` is the player acting on the game's window while the
  // input dialog is open: it does nothing (said on standard error) but
  // move the pointer.
  bool TakenByModalDialog(const InputEvent& event);
  std::optional<uint32_t> NextWakeMs() const;
  void CheckUntil();
  void WriteShot(const std::string& path);
  void WriteLine(std::string_view kind, std::string_view payload);
  // Draws the frame held, if any, before something looks.
  void DrawHeldFrame();
  // Delivers a held advance to the innermost wait for the player, when that
  // wait takes one now and has not had one yet.
  void OfferAdvance();

  // See CheckUntil: ten minutes of virtual time without input, output or
  // a message other than a timer tick ends a run whose input is used up.
  static constexpr uint32_t kIdleLimitMs = 600'000;
  // The per-statement yield: this many advance the clock by 1 ms.
  static constexpr uint32_t kYieldsPerMs = 10'000;
  static constexpr uint32_t kTrackStepMs = 5;

  HeadlessOptions options_;
  uint32_t last_activity_ms_ = 0;
  uint32_t yields_ = 0;
  std::vector<InputEvent> events_;
  size_t next_event_ = 0;
  GlyphRenderer& glyphs_;
  uint32_t now_ms_ = 0;
  MessageQueue queue_;
  struct Timer {
    uint32_t period_ms;
    uint32_t next_ms;
  };
  std::map<uint32_t, Timer> timers_;
  std::deque<bool> answers_;
  std::deque<std::string> typed_;
  size_t types_ahead_ = 0;    // `type` lines not yet due
  bool dialog_open_ = false;  // an input dialog waits for its entry
  WindowPicture picture_;
  MenuBar menu_;
  bool menu_visible_ = true;
  bool shown_ = false;
  bool full_screen_ = false;
  std::string title_;
  std::string cursor_name_;
  int pointer_x_ = 0, pointer_y_ = 0;
  struct PlayerWait {
    AdvancePoint advance;  // empty: no click goes on from it
    bool advanced = false;
  };
  std::vector<PlayerWait> player_waits_;  // innermost last
  size_t held_advances_ = 0;
  bool screenshot_failed_ = false;
  HeldFrame* held_frame_ = nullptr;
  MixerAudio audio_{MixerOptions{}};
};

}  // namespace velq
