// The player's controls beyond the mouse and the characters a game reads:
// what a key, the mouse wheel, the middle button or a gamepad button asks
// for, in the engine's own terms. The backends translate physical input
// into these (a kControl or kHold message); the engine acts on them only
// through what a game already has (the left and right click, a choice's
// decision, the lookback, skip mode), so a game sees nothing new.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velq {

// The param of a MessageKind::kControl message.
enum class Control : uint8_t {
  kEscape,  // Escape, pad B and Start: the right click
  kUp,      // arrows, the pad's D-pad and left stick: move a highlight
  kDown,
  kLeft,
  kRight,
  kPageUp,       // Page Up, pad Y and LB: open the lookback, page back
  kPageDown,     // Page Down: page forward in the lookback
  kWheelUp,      // the mouse wheel: as Page Up
  kWheelDown,    // as Page Down in the lookback; a left click at a click wait
  kMiddleClick,  // the middle button: as H
  kAutoForward,  // A: auto-forward on or off
  kHideWindow,   // H: hide the text window until the next click
  kFullScreen,   // F11, Alt+Enter, pad Back: full screen on or off
  kScreenshot,   // F12: the game picture as PNG in the user's pictures folder
  kQuit,         // Ctrl+Q: quit, asking as the close box does
  kHelp,         // F1: a box listing the controls
  kReload,       // F5, or a script file of the game changed: load the script again in place
};

// The param of a MessageKind::kHold message; x is 1 when pressed, 0 when
// released.
enum class HeldControl : uint8_t {
  kSkip,  // Ctrl, pad RB: skip while held
};

// Gamepad buttons, as both backends name them (SDL's game controller
// layout; the headless input's `pad` names).
enum class PadButton : uint8_t { kA, kB, kX, kY, kStart, kBack, kLb, kRb, kUp, kDown, kLeft, kRight };

// What a pad button press does: a control, a character (A is Enter), or
// the skip hold (RB; its release ends it). X does nothing.
struct PadAction {
  std::optional<Control> control;
  uint32_t character = 0;  // MessageKind::kChar code when nonzero
  bool holds_skip = false;
};

constexpr PadAction ActionOfPadButton(PadButton b) {
  switch (b) {
    case PadButton::kA:
      return {std::nullopt, 0x0D, false};
    case PadButton::kB:
    case PadButton::kStart:
      return {Control::kEscape, 0, false};
    case PadButton::kY:
    case PadButton::kLb:
      return {Control::kPageUp, 0, false};
    case PadButton::kBack:
      return {Control::kFullScreen, 0, false};
    case PadButton::kRb:
      return {std::nullopt, 0, true};
    case PadButton::kUp:
      return {Control::kUp, 0, false};
    case PadButton::kDown:
      return {Control::kDown, 0, false};
    case PadButton::kLeft:
      return {Control::kLeft, 0, false};
    case PadButton::kRight:
      return {Control::kRight, 0, false};
    case PadButton::kX:
      break;
  }
  return {};
}

}  // namespace velq
