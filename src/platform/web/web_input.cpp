/*
 * Turns the page's pointer, key and wheel events into lists of engine messages, holding no state
 * between calls. A key press is tried in a fixed order: Control itself, then the table of
 * controls, then space and Enter, and last a single printable character. The first match decides
 * the messages, and a key that matches nothing comes back with `*handled` false.
 */
#include "platform/web/web_input.h"

#include <optional>
#include <string>

#include "platform/encoding.h"

namespace velq {
namespace {

Message ControlAt(Control control, int32_t x, int32_t y) {
  return {MessageKind::kControl, x, y, static_cast<uint32_t>(control)};
}

// The x field carries the state here, 1 for pressed and 0 for released, not a position.
Message SkipHold(bool pressed) {
  return {MessageKind::kHold, pressed ? 1 : 0, 0, static_cast<uint32_t>(HeldControl::kSkip)};
}

struct KeyControl {
  Control control;
  bool repeats;  // auto-repeat of the key repeats the control
};

// The player's controls, the same keys as in the desktop window.
std::optional<KeyControl> KeyControlOf(const WebKey& key) {
  const std::string_view k = key.key;
  // These two combinations must come before the test that turns down Ctrl and Alt; the table below
  // then sees keys pressed with neither.
  if (key.alt && !key.ctrl && k == "Enter") return KeyControl{Control::kFullScreen, false};
  if (key.ctrl && !key.alt && (k == "q" || k == "Q")) return KeyControl{Control::kQuit, false};
  if (key.ctrl || key.alt) return std::nullopt;
  struct Row {
    std::string_view key;
    Control control;
    bool repeats;
  };
  static constexpr Row kRows[] = {
      {"Escape", Control::kEscape, false},    {"ArrowUp", Control::kUp, true},
      {"ArrowDown", Control::kDown, true},    {"ArrowLeft", Control::kLeft, true},
      {"ArrowRight", Control::kRight, true},  {"PageUp", Control::kPageUp, true},
      {"PageDown", Control::kPageDown, true}, {"F1", Control::kHelp, false},
      {"F11", Control::kFullScreen, false},   {"F12", Control::kScreenshot, false},
      {"a", Control::kAutoForward, false},    {"A", Control::kAutoForward, false},
      {"h", Control::kHideWindow, false},     {"H", Control::kHideWindow, false},
  };
  for (const Row& row : kRows)
    if (row.key == k) return KeyControl{row.control, row.repeats};
  return std::nullopt;
}

// One printable character of `key` (a single code point), or nothing.
std::optional<uint32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(key.data());
  // The lead byte gives the UTF-8 length, which must be that of the whole string: a name such as
  // "Shift" starts with a one-byte character but is longer, so it gives nothing.
  size_t length = b[0] < 0x80             ? 1
                  : (b[0] & 0xE0) == 0xC0 ? 2
                  : (b[0] & 0xF0) == 0xE0 ? 3
                  : (b[0] & 0xF8) == 0xF0 ? 4
                                          : 0;
  if (length == 0 || length != key.size()) return std::nullopt;
  // The lead byte's marker bits are masked off, then each further byte adds six bits: E3 81 82
  // goes 0x3, 0xC1, 0x3042.
  uint32_t code = length == 1 ? b[0] : b[0] & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (b[i] & 0x3Fu);
  if (code < 0x20 || code == 0x7F) return std::nullopt;
  return code;
}

// Beyond ASCII the engine speaks Shift-JIS: one message a byte, lead byte
// first, as a code-page window receives a double-byte character.
void PushCharacter(std::string_view utf8, uint32_t code, std::vector<Message>* out) {
  if (code < 0x80) {
    out->push_back({MessageKind::kChar, 0, 0, code});
    return;
  }
  const std::string sjis = Sjis(utf8);
  // A typed question mark is ASCII and has returned above, so it is not mistaken for a failed
  // conversion here.
  if (sjis == "?") return;  // no Shift-JIS form
  for (unsigned char byte : sjis) out->push_back({MessageKind::kChar, 0, 0, byte});
}

}  // namespace

std::vector<Message> TranslatePointer(WebPointer kind, int32_t x, int32_t y) {
  // The list starts with a move to the event's point, so a press gives two messages, move then
  // button.
  std::vector<Message> out{{MessageKind::kMouseMove, x, y, 0}};
  switch (kind) {
    case WebPointer::kMove:
      break;
    case WebPointer::kLeftDown:
      out.push_back({MessageKind::kLButtonDown, x, y, 0});
      break;
    case WebPointer::kLeftUp:
      out.push_back({MessageKind::kLButtonUp, x, y, 0});
      break;
    case WebPointer::kRightDown:
      out.push_back({MessageKind::kRButtonDown, x, y, 0});
      break;
    case WebPointer::kRightUp:
      out.push_back({MessageKind::kRButtonUp, x, y, 0});
      break;
    case WebPointer::kMiddleClick:
      out.push_back(ControlAt(Control::kMiddleClick, x, y));
      break;
  }
  return out;
}

std::vector<Message> TranslateKeyDown(const WebKey& key, int32_t x, int32_t y, bool* handled) {
  std::vector<Message> out;
  *handled = true;
  if (key.key == "Control") {
    // Auto-repeat of a held Control adds no message, yet the key still counts as handled.
    if (!key.repeat) out.push_back(SkipHold(true));
    return out;
  }
  if (const std::optional<KeyControl> control = KeyControlOf(key)) {
    // An auto-repeated F11 gives no message but stays handled, so the page still keeps it from the
    // browser.
    if (key.repeat && !control->repeats) return out;
    // A and H are still the characters they were as well, as in the window.
    if (key.key.size() == 1 && !key.ctrl && !key.alt) PushCharacter(key.key, static_cast<uint8_t>(key.key[0]), &out);
    out.push_back(ControlAt(control->control, x, y));
    return out;
  }
  // Tested ahead of the Ctrl and Alt check below, so Ctrl+Space gives a space as well; "Spacebar"
  // as a name would not pass SingleCharacter.
  if (key.key == " " || key.key == "Spacebar") {
    out.push_back({MessageKind::kChar, 0, 0, 0x20});
    return out;
  }
  if (key.key == "Enter") {
    out.push_back({MessageKind::kChar, 0, 0, 0x0D});
    return out;
  }
  // Control and Alt combinations stay with the browser.
  const std::optional<uint32_t> code = key.ctrl || key.alt ? std::nullopt : SingleCharacter(key.key);
  if (!code) {
    *handled = false;
    return out;
  }
  PushCharacter(key.key, *code, &out);
  return out;
}

std::vector<Message> TranslateKeyUp(const WebKey& key) {
  if (key.key == "Control") return {SkipHold(false)};
  return {};
}

std::vector<Message> TranslateWheel(int32_t notches, int32_t x, int32_t y) {
  std::vector<Message> out;
  // The count runs to 0, so at most one of the loops does work: 3 gives three wheel-down controls,
  // -2 two wheel-up ones, 0 none.
  for (; notches > 0; --notches) out.push_back(ControlAt(Control::kWheelDown, x, y));
  for (; notches < 0; ++notches) out.push_back(ControlAt(Control::kWheelUp, x, y));
  return out;
}

}  // namespace velq
