#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/encoding.h"

namespace velq {
namespace {

// Transcript payloads are one line: a line feed inside becomes "\n".
std::string OneLine(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

bool ParseInt(const std::string& s, long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// A '#' starts a comment, except inside the text of a `type` entry: there
// the rest of the line after the event name is the entry, '#' included.
std::string WithoutComment(const std::string& line) {
  const size_t hash = line.find('#');
  if (hash == std::string::npos) return line;
  std::istringstream probe(line);
  std::string ms, kind;
  probe >> ms >> kind;
  const std::streamoff kind_end = probe.fail() ? -1 : static_cast<std::streamoff>(probe.tellg());
  if (kind == "type" && kind_end >= 0 && hash >= static_cast<size_t>(kind_end)) return line;
  return line.substr(0, hash);
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<InputEvent>* events, std::string* error) {
  static const char* const kKinds[] = {"click", "rclick", "move", "key", "menu", "close", "answer", "type", "shot"};
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(WithoutComment(line));
    std::string ms_text, kind;
    if (!(fields >> ms_text)) continue;  // blank or comment line
    long ms = 0;
    if (!ParseInt(ms_text, &ms) || ms < 0 || ms > long{UINT32_MAX} || !(fields >> kind) ||
        std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
      *error = "input line " + std::to_string(line_no) + ": expected '<ms> <event> [args]': " + line;
      return false;
    }
    std::string args;
    std::getline(fields, args);
    size_t first = args.find_first_not_of(" \t");
    args = first == std::string::npos ? "" : args.substr(first);
    if (kind != "type") {
      while (!args.empty() && (args.back() == ' ' || args.back() == '\t')) args.pop_back();
    }
    std::istringstream a(args);
    long x = 0, y = 0;
    std::string xs, ys;
    bool ok = true;
    if (kind == "click" || kind == "rclick" || kind == "move") {
      ok = static_cast<bool>(a >> xs >> ys) && ParseInt(xs, &x) && ParseInt(ys, &y);
    } else if (kind == "menu") {
      ok = ParseInt(args, &x);
    } else if (kind == "key") {
      ok = args == "space" || args == "enter" || args.size() == 1;
    } else if (kind == "answer") {
      ok = args == "yes" || args == "no";
    } else if (kind == "shot") {
      ok = !args.empty();
    }
    if (!ok) {
      *error = "input line " + std::to_string(line_no) + ": bad arguments for '" + kind + "': " + line;
      return false;
    }
    events->push_back(InputEvent{static_cast<uint32_t>(ms), kind, args});
  }
  std::stable_sort(events->begin(), events->end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at_ms < b.at_ms; });
  return true;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options, std::vector<InputEvent> events, GlyphRenderer& glyphs)
    : options_(std::move(options)), events_(std::move(events)), glyphs_(glyphs) {
  DeliverDue();
}

HeadlessPlatform::~HeadlessPlatform() {
  std::fflush(options_.transcript);
}

void HeadlessPlatform::Deliver(const InputEvent& ev) {
  last_activity_ms_ = now_ms_;
  std::istringstream a(ev.args);
  int x = 0, y = 0;
  if (ev.kind == "click" || ev.kind == "rclick" || ev.kind == "move") {
    a >> x >> y;
    pointer_x_ = x;
    pointer_y_ = y;
    queue_.Push({MessageKind::kMouseMove, x, y, 0});
    if (ev.kind == "click") {
      queue_.Push({MessageKind::kLButtonDown, x, y, 0});
      queue_.Push({MessageKind::kLButtonUp, x, y, 0});
    } else if (ev.kind == "rclick") {
      queue_.Push({MessageKind::kRButtonDown, x, y, 0});
      queue_.Push({MessageKind::kRButtonUp, x, y, 0});
    }
  } else if (ev.kind == "key") {
    uint32_t code = ev.args == "space" ? 0x20 : ev.args == "enter" ? 0x0D : static_cast<unsigned char>(ev.args[0]);
    queue_.Push({MessageKind::kChar, 0, 0, code});
  } else if (ev.kind == "menu") {
    queue_.Push({MessageKind::kCommand, 0, 0, static_cast<uint32_t>(std::atol(ev.args.c_str()))});
  } else if (ev.kind == "close") {
    queue_.Push({MessageKind::kClose, 0, 0, 0});
  } else if (ev.kind == "answer") {
    answers_.push_back(ev.args == "yes");
  } else if (ev.kind == "type") {
    typed_.push_back(ev.args);
  } else if (ev.kind == "shot") {
    if (!WritePng(ev.args, picture_)) std::fprintf(stderr, "velquorin: cannot write %s\n", ev.args.c_str());
  }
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

void HeadlessPlatform::AdvanceTo(uint32_t target_ms) {
  if (options_.until_ms) target_ms = std::min(target_ms, *options_.until_ms);
  if (next_event_ == events_.size())
    target_ms = static_cast<uint32_t>(std::min<uint64_t>(target_ms, uint64_t{last_activity_ms_} + kIdleLimitMs));
  if (target_ms > now_ms_) now_ms_ = target_ms;
  DeliverDue();
  CheckUntil();
}

bool HeadlessPlatform::TakeMessage(Message* out) {
  if (queue_.Empty()) AdvanceTo(now_ms_ + 1);
  if (!queue_.Take(out)) return false;
  if (out->kind != MessageKind::kTimer && out->kind != MessageKind::kPaint) last_activity_ms_ = now_ms_;
  return true;
}

bool HeadlessPlatform::PeekMessage(Message* out) {
  return queue_.Peek(out);
}

int HeadlessPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  return queue_.Remove(kinds, limit);
}

void HeadlessPlatform::PostMessage(const Message& message) {
  queue_.Push(message);
}

void HeadlessPlatform::WaitMessage(uint32_t deadline_ms) {
  ExpectWakeAt(deadline_ms);
  DeliverDue();
  while (queue_.Empty() && now_ms_ < deadline_ms) {
    uint32_t target = deadline_ms;
    if (auto next = NextWakeMs(); next && *next > now_ms_) target = std::min(target, *next);
    AdvanceTo(target);
  }
}

void HeadlessPlatform::SleepMs(uint32_t ms) {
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
  if (typed_.empty()) throw EngineExit{ExitReason::kNoInput};
  std::string entry = std::move(typed_.front());
  typed_.pop_front();
  return entry;
}

std::string HeadlessPlatform::RunInputDialog(const InputDialogSpec& spec, const InputCheck& check) {
  for (;;) {
    std::string accepted;
    const std::optional<InputRefusal> refusal = ConvertAndCheckEntry(TakeTypedEntry(), spec, check, &accepted);
    if (!refusal) {
      Trace("input", spec.prompt + " -> " + accepted);
      return accepted;
    }
    MessageBoxOk(refusal->caption, refusal->text);
  }
}

void HeadlessPlatform::SetCursor(std::string_view name, const CursorImages* images) {
  cursor_name_ = images ? std::string(name) : std::string();
  Trace("cursor", images ? name : std::string_view("off"));
}

void HeadlessPlatform::Trace(std::string_view kind, std::string_view payload) {
  last_activity_ms_ = now_ms_;
  std::string line = std::to_string(now_ms_) + " " + std::string(kind) + ": " + OneLine(Utf8FromSjis(payload)) + "\n";
  std::fwrite(line.data(), 1, line.size(), options_.transcript);
  std::fflush(options_.transcript);
}

void HeadlessPlatform::WriteFinalScreenshot() {
  if (!options_.screenshot_file.empty() && !WritePng(options_.screenshot_file, picture_))
    std::fprintf(stderr, "velquorin: cannot write %s\n", options_.screenshot_file.c_str());
}

}  // namespace velq
