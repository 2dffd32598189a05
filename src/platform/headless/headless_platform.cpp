#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/common/entry_check.h"
#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/video/movie_decoder.h"

namespace velq {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options, std::vector<InputEvent> events, GlyphRenderer& glyphs)
    : options_(std::move(options)), events_(std::move(events)), glyphs_(glyphs) {
  types_ahead_ = static_cast<size_t>(
      std::count_if(events_.begin(), events_.end(), [](const InputEvent& ev) { return ev.kind == InputKind::kType; }));
  audio_.AdvanceToMs(0);  // the sound's clock is the virtual one, from 0
  DeliverDue();
}

HeadlessPlatform::~HeadlessPlatform() {
  std::fflush(options_.transcript);
}

// What the player does to the game's window does nothing while the modal
// dialog is open (a click on the game behind it, a key, the menu bar, the
// close box), as in the window; the pointer still moves. Entries, answers,
// shots and advances are not aimed at the window and go on as always, and
// so does a key held or let go (the window learns of it either way).
bool HeadlessPlatform::TakenByModalDialog(const InputEvent& ev) {
  if (!dialog_open_) return false;
  switch (ev.kind) {
    case InputKind::kMove:
    case InputKind::kClick:
    case InputKind::kRClick:
    case InputKind::kMClick:
      pointer_x_ = ev.x;
      pointer_y_ = ev.y;
      if (ev.kind == InputKind::kMove) return true;
      [[fallthrough]];
    case InputKind::kKey:
    case InputKind::kWheel:
    case InputKind::kPad:
    case InputKind::kMenu:
    case InputKind::kClose:
      // Said, so an author whose play-through went astray sees why.
      Diagnostic("the " + std::to_string(ev.at_ms) + " ms " + std::string(InputKindName(ev.kind)) +
                 " did nothing: an input dialog was open");
      return true;
    default:
      return false;
  }
}

void HeadlessPlatform::Deliver(const InputEvent& ev) {
  last_activity_ms_ = now_ms_;
  if (ev.kind == InputKind::kType) --types_ahead_;
  if (TakenByModalDialog(ev)) return;
  switch (ev.kind) {
    case InputKind::kClick:
    case InputKind::kRClick:
    case InputKind::kMove:
      pointer_x_ = ev.x;
      pointer_y_ = ev.y;
      queue_.Push({MessageKind::kMouseMove, ev.x, ev.y, 0});
      if (ev.kind == InputKind::kClick) {
        queue_.Push({MessageKind::kLButtonDown, ev.x, ev.y, 0});
        queue_.Push({MessageKind::kLButtonUp, ev.x, ev.y, 0});
      } else if (ev.kind == InputKind::kRClick) {
        queue_.Push({MessageKind::kRButtonDown, ev.x, ev.y, 0});
        queue_.Push({MessageKind::kRButtonUp, ev.x, ev.y, 0});
      }
      break;
    case InputKind::kKey:
    case InputKind::kWheel:
    case InputKind::kMClick:
    case InputKind::kPad:
    case InputKind::kHold:
    case InputKind::kRelease:
      DeliverControl(ev);
      break;
    case InputKind::kMenu:
      queue_.Push({MessageKind::kCommand, 0, 0, ev.code});
      break;
    case InputKind::kClose:
      queue_.Push({MessageKind::kClose, 0, 0, 0});
      break;
    case InputKind::kAnswer:
      answers_.push_back(ev.yes);
      break;
    case InputKind::kType:
      typed_.push_back(ev.text);
      break;
    case InputKind::kShot:
      WriteShot(ev.text);
      break;
    case InputKind::kAdvance:
      ++held_advances_;
      break;
  }
}

// The player's keys, wheel, middle button and gamepad, as the window's
// backend turns them into messages: a control where the pointer is, a
// character, the skip key held or let go.
void HeadlessPlatform::DeliverControl(const InputEvent& ev) {
  auto control = [&](Control c) {
    queue_.Push({MessageKind::kControl, pointer_x_, pointer_y_, static_cast<uint32_t>(c)});
  };
  auto hold = [&](bool pressed) { queue_.Push({MessageKind::kHold, pressed ? 1 : 0, 0, ev.code}); };
  switch (ev.kind) {
    case InputKind::kKey:
      if (ev.control) {
        control(*ev.control);
        break;
      }
      queue_.Push({MessageKind::kChar, 0, 0, ev.code});
      if (const std::optional<Control> letter = ControlOfLetter(ev.code)) control(*letter);
      break;
    case InputKind::kWheel:
      control(*ev.control);
      break;
    case InputKind::kMClick:
      pointer_x_ = ev.x;
      pointer_y_ = ev.y;
      queue_.Push({MessageKind::kMouseMove, ev.x, ev.y, 0});
      control(Control::kMiddleClick);
      break;
    case InputKind::kHold:
    case InputKind::kRelease:
      hold(ev.kind == InputKind::kHold);
      break;
    case InputKind::kPad: {
      const PadAction action = ActionOfPadButton(static_cast<PadButton>(ev.code));
      if (action.control) control(*action.control);
      if (action.character) queue_.Push({MessageKind::kChar, 0, 0, action.character});
      if (action.holds_skip) {
        queue_.Push({MessageKind::kHold, 1, 0, static_cast<uint32_t>(HeldControl::kSkip)});
        queue_.Push({MessageKind::kHold, 0, 0, static_cast<uint32_t>(HeldControl::kSkip)});
      }
      break;
    }
    default:
      break;
  }
}

void HeadlessPlatform::OfferAdvance() {
  if (dialog_open_ || held_advances_ == 0 || player_waits_.empty()) return;
  PlayerWait& wait = player_waits_.back();
  if (wait.advanced || !wait.advance) return;
  const std::optional<WindowPoint> at = wait.advance();
  if (!at) return;
  wait.advanced = true;
  --held_advances_;
  InputEvent click;
  click.kind = InputKind::kClick;
  click.x = at->x;
  click.y = at->y;
  Deliver(click);
}

void HeadlessPlatform::BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) {
  WriteLine("wait", PlayerWaitName(kind));
  player_waits_.push_back(PlayerWait{std::move(advance), false});
}

void HeadlessPlatform::EndPlayerWait() {
  if (!player_waits_.empty()) player_waits_.pop_back();
}

void HeadlessPlatform::DeliverDue() {
  while (next_event_ < events_.size() && events_[next_event_].at_ms <= now_ms_) Deliver(events_[next_event_++]);
  for (auto& [id, timer] : timers_) {
    if (timer.next_ms > now_ms_) continue;
    // Like a window timer: at most one tick of an id is ever pending.
    queue_.PushTimerTick(id);
    // The periods that passed while the clock jumped are skipped at once.
    timer.next_ms += ((now_ms_ - timer.next_ms) / timer.period_ms + 1) * timer.period_ms;
  }
  OfferAdvance();
}

std::optional<uint32_t> HeadlessPlatform::NextWakeMs() const {
  std::optional<uint32_t> next;
  if (next_event_ < events_.size()) next = events_[next_event_].at_ms;
  for (const auto& [id, timer] : timers_) next = next ? std::min(*next, timer.next_ms) : timer.next_ms;
  return next;
}

void HeadlessPlatform::CheckUntil() {
  if (options_.until_ms && now_ms_ >= *options_.until_ms) throw EngineExit{ExitReason::kUntil};
  // With the scripted input used up, a game that shows nothing new for a
  // long stretch of virtual time is waiting for input that cannot come.
  if (next_event_ == events_.size() && now_ms_ >= last_activity_ms_ && now_ms_ - last_activity_ms_ >= kIdleLimitMs)
    throw EngineExit{ExitReason::kNoInput};
}

// One wait the engine timed itself for longer than the idle limit
// (`wait 900000`) is not idleness before its time: the idle stretch starts
// counting just before that time instead. Short deadlines (a cursor's next
// frame) never move it, however often they come.
void HeadlessPlatform::ExpectWakeAt(uint32_t deadline_ms) {
  if (deadline_ms == UINT32_MAX || deadline_ms <= now_ms_ || deadline_ms - now_ms_ < kIdleLimitMs) return;
  last_activity_ms_ = std::max(last_activity_ms_, deadline_ms - kIdleLimitMs + 1);
}

void HeadlessPlatform::AdvanceTo(uint32_t target_ms, bool stop_at_message) {
  if (options_.until_ms) target_ms = std::min(target_ms, *options_.until_ms);
  if (next_event_ == events_.size())
    target_ms = static_cast<uint32_t>(std::min<uint64_t>(target_ms, uint64_t{last_activity_ms_} + kIdleLimitMs));
  // While a CD track plays the clock moves in small steps, so its end is
  // reported close to when it comes (a wait then ends there).
  while (now_ms_ < target_ms) {
    now_ms_ = audio_.TrackPlaying() ? std::min(target_ms, now_ms_ + kTrackStepMs) : target_ms;
    audio_.AdvanceToMs(now_ms_);
    if (!audio_.TakeTrackFinished()) continue;
    queue_.Push(Message{MessageKind::kCdNotify, 0, 0, 1});
    if (stop_at_message) break;
  }
  DeliverDue();
  CheckUntil();
}

bool HeadlessPlatform::HoldFrame(HeldFrame* frame) {
  if (!frame) {
    held_frame_ = nullptr;
    return false;
  }
  if (held_frame_ != frame) DrawHeldFrame();
  if (options_.draw_every_frame) return false;
  held_frame_ = frame;
  return true;
}

void HeadlessPlatform::DrawHeldFrame() {
  if (HeldFrame* frame = std::exchange(held_frame_, nullptr)) frame->Draw();
}

bool HeadlessPlatform::TakeMessage(Message* out) {
  StopRunOnEndSignal();
  OfferAdvance();
  if (queue_.Empty()) AdvanceTo(now_ms_ + 1);
  if (!queue_.Take(out)) return false;
  // A timer tick only polls sound and ends notices; anything else may look
  // at the picture or change what the frame held is drawn from.
  if (out->kind != MessageKind::kTimer) DrawHeldFrame();
  // The clock's ticks, repaints and the CD's report of a track's end come
  // without a player: a game waiting through them with its input used up
  // is idle all the same.
  if (out->kind != MessageKind::kTimer && out->kind != MessageKind::kPaint && out->kind != MessageKind::kCdNotify)
    last_activity_ms_ = now_ms_;
  return true;
}

bool HeadlessPlatform::PeekMessage(Message* out) {
  StopRunOnEndSignal();
  OfferAdvance();
  if (!queue_.Peek(out)) return false;
  if (out->kind != MessageKind::kTimer) DrawHeldFrame();
  return true;
}

int HeadlessPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  return queue_.Remove(kinds, limit);
}

void HeadlessPlatform::PostMessage(const Message& message) {
  queue_.Push(message);
}

void HeadlessPlatform::WaitMessage(uint32_t deadline_ms) {
  StopRunOnEndSignal();
  ExpectWakeAt(deadline_ms);
  DeliverDue();
  while (queue_.Empty() && now_ms_ < deadline_ms) {
    uint32_t target = deadline_ms;
    if (auto next = NextWakeMs(); next && *next > now_ms_) target = std::min(target, *next);
    AdvanceTo(target, true);
  }
}

void HeadlessPlatform::SleepMs(uint32_t ms) {
  // Also the per-statement yield: a script that never waits still ends.
  StopRunOnEndSignal();
  if (ms > 0) {
    ExpectWakeAt(now_ms_ + ms);
    AdvanceTo(now_ms_ + ms);
  } else if (++yields_ >= kYieldsPerMs) {
    // Statements cost (almost) nothing, but a script that loops without
    // ever waiting must still reach --until.
    yields_ = 0;
    AdvanceTo(now_ms_ + 1);
  }
}

void HeadlessPlatform::StartTimer(uint32_t id, uint32_t period_ms) {
  timers_[id] = Timer{std::max<uint32_t>(period_ms, 1), now_ms_ + std::max<uint32_t>(period_ms, 1)};
}

void HeadlessPlatform::StopTimer(uint32_t id) {
  timers_.erase(id);
  // A tick of this timer already queued is dropped; other timers keep theirs.
  queue_.DropTimerTicks(id);
}

void HeadlessPlatform::SetTitle(std::string_view title) {
  title_ = std::string(title);
  Trace("title", title);
}

MovieOpenResult HeadlessPlatform::OpenMovie(const std::string& path) {
  return OpenMovieFile(path, &Audio());
}

bool HeadlessPlatform::PointerPosition(int* x, int* y) {
  *x = pointer_x_;
  *y = pointer_y_;
  return true;
}

void HeadlessPlatform::SetMenuBar(const MenuBar& menu) {
  menu_ = menu;
}

void HeadlessPlatform::SetMenuChecked(uint32_t id, bool checked) {
  for (auto& entry : menu_.entries)
    for (auto& item : entry.items)
      if (item.id == id) item.checked = checked;
}

bool HeadlessPlatform::MenuChecked(uint32_t id) const {
  for (const auto& entry : menu_.entries)
    for (const auto& item : entry.items)
      if (item.id == id) return item.checked;
  return false;
}

void HeadlessPlatform::InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) {
  for (auto& entry : menu_.entries) {
    for (size_t i = 0; i < entry.items.size(); ++i) {
      if (entry.items[i].id == before_id) {
        entry.items.insert(entry.items.begin() + static_cast<long>(i), item);
        return;
      }
    }
  }
}

void HeadlessPlatform::DeleteMenuBarEntry(int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= menu_.entries.size()) return;
  menu_.entries.erase(menu_.entries.begin() + position);
}

void HeadlessPlatform::MessageBoxOk(std::string_view caption, std::string_view text) {
  std::string line(caption);
  line += ": ";
  line += text;
  Trace("box", line);
}

bool HeadlessPlatform::MessageBoxYesNo(std::string_view caption, std::string_view text) {
  MessageBoxOk(caption, text);
  DeliverDue();
  if (answers_.empty()) return true;
  bool yes = answers_.front();
  answers_.pop_front();
  return yes;
}

std::string HeadlessPlatform::TakeTypedEntry() {
  DeliverDue();
  // The dialog waits for the player as long as the input holds an entry
  // still to come; the clock runs on, with sound and timers, to its time.
  dialog_open_ = true;
  struct Closed {
    bool& open;
    ~Closed() { open = false; }
  } closed{dialog_open_};
  while (typed_.empty() && types_ahead_ > 0) {
    StopRunOnEndSignal();
    AdvanceTo(events_[next_event_].at_ms);
  }
  if (typed_.empty()) throw EngineExit{ExitReason::kNoInput};
  std::string entry = std::move(typed_.front());
  typed_.pop_front();
  return entry;
}

std::string HeadlessPlatform::RunInputDialog(const InputDialogRequest& request, const InputCheck& check) {
  for (;;) {
    std::string accepted;
    const std::optional<InputRefusal> refusal = ConvertAndCheckEntry(TakeTypedEntry(), request, check, &accepted);
    if (!refusal) {
      Trace("input", request.prompt + " -> " + accepted);
      return accepted;
    }
    MessageBoxOk(refusal->caption, refusal->text);
  }
}

void HeadlessPlatform::SetCursor(std::string_view name, const CursorImages* images) {
  cursor_name_ = images ? std::string(name) : std::string();
  Trace("cursor", images ? name : std::string_view("off"));
}

void HeadlessPlatform::SaveBranch(BranchState* out) const {
  out->picture.pixels = picture_.pixels;
  out->pointer_x = pointer_x_;
  out->pointer_y = pointer_y_;
  out->cursor_name = cursor_name_;
}

void HeadlessPlatform::RestoreBranch(const BranchState& state) {
  picture_.pixels = state.picture.pixels;
  pointer_x_ = state.pointer_x;
  pointer_y_ = state.pointer_y;
  cursor_name_ = state.cursor_name;
  queue_ = MessageQueue();
  player_waits_.clear();
}

void HeadlessPlatform::Trace(std::string_view kind, std::string_view payload) {
  // Sound alone is not the game moving on: looping music comes round again
  // every few seconds while the game waits for a click that cannot come.
  if (kind != "sound") last_activity_ms_ = now_ms_;
  WriteLine(kind, payload);
}

void HeadlessPlatform::WriteLine(std::string_view kind, std::string_view payload) {
  std::string line = std::to_string(now_ms_) + " " + std::string(kind) + ": " + OneLine(Utf8FromSjis(payload)) + "\n";
  std::fwrite(line.data(), 1, line.size(), options_.transcript);
  std::fflush(options_.transcript);
}

void HeadlessPlatform::WriteShot(const std::string& path) {
  DrawHeldFrame();
  std::string error;
  if (WritePng(path, picture_, &error)) return;
  std::fprintf(stderr, "velquorin: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
  screenshot_failed_ = true;
}

void HeadlessPlatform::WriteFinalScreenshot() {
  if (!options_.screenshot_file.empty()) WriteShot(options_.screenshot_file);
}

}  // namespace velq
