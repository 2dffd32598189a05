/*
 * Turns the text of an input script into typed events ordered by time. ParseInputScript cuts the
 * text into lines, ParseLine reads the time and the event name, and ParseArguments fills the
 * fields that kind of event calls for, looking names up in constant tables. Parsing stops at the
 * first malformed line, whose number and text go into the error. No state outlives a call: the
 * string views point into the caller's text, and an event copies the text it keeps.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace velq {
namespace {

// Blanks as the fields of a line know them.
bool IsBlank(char c) {
  // A newline is missing here because ParseInputScript has already split the text on it.
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Takes the next blank-separated word from `rest`; empty at the end.
std::string_view NextWord(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(start, end - start);
  // The blank after the word stays in `rest`, which is why ParseLine trims the front of the
  // arguments.
  rest.remove_prefix(end);
  return word;
}

// A whole word as a number of type T: an optional '-' (when T is signed)
// and digits, within T's range.
template <typename T>
std::optional<T> ParseNumber(std::string_view word) {
  T value{};
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value);
  // from_chars stops at the first character that does not fit, so `12x` parses as 12 with `stop`
  // on the x; comparing with `end` rejects it.
  if (word.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

struct KindName {
  std::string_view name;
  InputKind kind;
};
// Read both ways: ParseLine goes from name to kind, InputKindName from kind to name. A new
// InputKind needs a row here and a case in ParseArguments.
constexpr KindName kKinds[] = {
    {"click", InputKind::kClick},     {"rclick", InputKind::kRClick},   {"move", InputKind::kMove},
    {"key", InputKind::kKey},         {"menu", InputKind::kMenu},       {"close", InputKind::kClose},
    {"answer", InputKind::kAnswer},   {"type", InputKind::kType},       {"shot", InputKind::kShot},
    {"advance", InputKind::kAdvance}, {"wheel", InputKind::kWheel},     {"mclick", InputKind::kMClick},
    {"hold", InputKind::kHold},       {"release", InputKind::kRelease}, {"pad", InputKind::kPad},
};

template <typename T>
struct Named {
  std::string_view name;
  T value;
};

// The keys of the player's controls, as `key NAME` writes them. The letter
// keys among them (`key a`, `key h`) stay characters: see ControlOfLetter.
constexpr Named<Control> kControlKeys[] = {
    {"escape", Control::kEscape},
    {"up", Control::kUp},
    {"down", Control::kDown},
    {"left", Control::kLeft},
    {"right", Control::kRight},
    {"pageup", Control::kPageUp},
    {"pagedown", Control::kPageDown},
    {"f1", Control::kHelp},
    {"f11", Control::kFullScreen},
    {"f12", Control::kScreenshot},
    {"alt+enter", Control::kFullScreen},
    {"ctrl+q", Control::kQuit},
};
constexpr Named<Control> kWheelTurns[] = {{"up", Control::kWheelUp}, {"down", Control::kWheelDown}};
// Both names give the same HeldControl, so `hold ctrl` and `hold rb` parse to equal events.
constexpr Named<HeldControl> kHeldNames[] = {{"ctrl", HeldControl::kSkip}, {"rb", HeldControl::kSkip}};
constexpr Named<PadButton> kPadNames[] = {
    {"a", PadButton::kA},         {"b", PadButton::kB},       {"x", PadButton::kX},       {"y", PadButton::kY},
    {"start", PadButton::kStart}, {"back", PadButton::kBack}, {"lb", PadButton::kLb},     {"rb", PadButton::kRb},
    {"up", PadButton::kUp},       {"down", PadButton::kDown}, {"left", PadButton::kLeft}, {"right", PadButton::kRight},
};

// The match is exact and case-sensitive: `F1` does not find `f1`.
template <typename T, size_t N>
std::optional<T> Lookup(const Named<T> (&table)[N], std::string_view name) {
  for (const Named<T>& entry : table)
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

std::string_view TrimFront(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimBack(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Fills the fields of `ev` (its kind already set) from the text after the
// event name; false when they do not fit the kind.
bool ParseArguments(std::string_view args, InputEvent* ev) {
  // A failed case may leave `ev` partly filled; ParseLine then drops it.
  switch (ev->kind) {
    case InputKind::kClick:
    case InputKind::kRClick:
    case InputKind::kMove:
    case InputKind::kMClick: {
      auto x = ParseNumber<int32_t>(NextWord(args));
      auto y = ParseNumber<int32_t>(NextWord(args));
      if (!x || !y) return false;
      ev->x = *x, ev->y = *y;
      return true;
    }
    case InputKind::kKey:
      // Named controls are tried first; a miss leaves `control` empty and the word is read as a
      // character. So `key up` sets a control, while `key a` sets code 0x61.
      if ((ev->control = Lookup(kControlKeys, args))) return true;
      if (args == "space" || args == "enter") {
        ev->code = args == "space" ? 0x20 : 0x0D;
        return true;
      }
      // The cast keeps a byte above 0x7F positive: 0xE9 gives 233 even where char is signed. A
      // longer word, or none, is refused.
      ev->code = args.size() == 1 ? static_cast<unsigned char>(args[0]) : 0;
      return args.size() == 1;
    case InputKind::kMenu: {
      auto id = ParseNumber<uint32_t>(args);
      ev->code = id.value_or(0);
      return id.has_value();
    }
    case InputKind::kAnswer:
      ev->yes = args == "yes";
      return args == "yes" || args == "no";
    case InputKind::kType:
    case InputKind::kShot:
      ev->text = std::string(args);
      // An empty entry is a valid answer to a dialog, but a shot needs a file name.
      return ev->kind == InputKind::kType || !args.empty();
    case InputKind::kClose:
      return true;
    case InputKind::kAdvance:
      return args.empty();
    case InputKind::kWheel:
      ev->control = Lookup(kWheelTurns, args);
      return ev->control.has_value();
    case InputKind::kHold:
    case InputKind::kRelease: {
      const auto held = Lookup(kHeldNames, args);
      ev->code = held ? static_cast<uint32_t>(*held) : 0;
      return held.has_value();
    }
    case InputKind::kPad: {
      const auto button = Lookup(kPadNames, args);
      ev->code = button ? static_cast<uint32_t>(*button) : 0;
      return button.has_value();
    }
  }
  return false;
}

// kBadForm means the time or the event name could not be read; kBadArguments means both were, so
// the kind's name is available for the message.
enum class LineParse { kOk, kBadForm, kBadArguments };

// Parses one line; `*out` stays empty for a blank or comment line.
LineParse ParseLine(std::string_view line, std::optional<InputEvent>* out, std::string_view* kind_name) {
  std::string_view rest = line;
  const std::string_view ms_word = NextWord(rest);
  if (ms_word.empty() || ms_word.front() == '#') return LineParse::kOk;
  // Read before the comment is cut off, since the cut depends on it. A '#' touching the event name
  // therefore becomes part of the name, and `100 close#x` is a bad form.
  const std::string_view kind_word = NextWord(rest);
  // A '#' ends the line, except in the text of `type`.
  if (kind_word != "type") rest = rest.substr(0, rest.find('#'));
  auto ms = ParseNumber<uint32_t>(ms_word);
  auto kind =
      std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return k.name == kind_word; });
  if (!ms || kind == std::end(kKinds)) return LineParse::kBadForm;
  InputEvent ev;
  ev.at_ms = *ms;
  ev.kind = kind->kind;
  *kind_name = kind->name;
  std::string_view args = TrimFront(rest);
  // Trailing blanks belong to what is typed: `500 type  Ann ` yields "Ann " with its last space,
  // the blanks before it being dropped.
  if (ev.kind != InputKind::kType) args = TrimBack(args);
  if (!ParseArguments(args, &ev)) return LineParse::kBadArguments;
  *out = std::move(ev);
  return LineParse::kOk;
}

}  // namespace

std::optional<Control> ControlOfLetter(uint32_t code) {
  if (code == 'a' || code == 'A') return Control::kAutoForward;
  if (code == 'h' || code == 'H') return Control::kHideWindow;
  return std::nullopt;
}

std::string_view InputKindName(InputKind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

bool ParseInputScript(std::string_view text, std::vector<InputEvent>* events, std::string* error) {
  int line_no = 0;
  while (!text.empty()) {
    // Without a newline find returns npos, and min turns that into the rest of the text as the
    // last line.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // Skips the newline too. On a last line without one, end + 1 would pass the end of the view,
    // which remove_prefix does not allow: for `5 close`, min(8, 7) gives 7.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Blank and comment lines count as well, so the number in an error matches the file.
    ++line_no;
    // Drops the CR of a CRLF ending, which would otherwise end up in the text of a `type` entry.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<InputEvent> ev;
    std::string_view kind;
    const LineParse result = ParseLine(line, &ev, &kind);
    if (result != LineParse::kOk) {
      const std::string what = result == LineParse::kBadForm ? "expected '<ms> <event> [args]'"
                                                             : "bad arguments for '" + std::string(kind) + "'";
      *error = "input line " + std::to_string(line_no) + ": " + what + ": " + std::string(line);
      // Events of the lines before the bad one stay in `events`, not yet sorted.
      return false;
    }
    if (ev) events->push_back(std::move(*ev));
  }
  // Lines may be written in any order of time. The sort covers the whole vector, including events
  // it held before the call.
  std::stable_sort(events->begin(), events->end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at_ms < b.at_ms; });
  return true;
}

}  // namespace velq
