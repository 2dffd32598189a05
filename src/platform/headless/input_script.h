// The scripted input of a headless run (the --input file), parsed once into
// typed events that the headless backend delivers as they come due.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace velq {

// kAdvance: a left click for the first wait for the player (click, choice
// or button) at or after its time; see HeadlessPlatform. The player's
// controls: kKey with a control (`key escape`), kWheel, kMClick (the middle
// button), kHold and kRelease (a key or button held: ctrl, rb), kPad (a
// gamepad button, acting as ActionOfPadButton says; `pad rb` presses and
// releases).
enum class InputKind {
  kClick,
  kRClick,
  kMove,
  kKey,
  kMenu,
  kClose,
  kAnswer,
  kType,
  kShot,
  kAdvance,
  kWheel,
  kMClick,
  kHold,
  kRelease,
  kPad,
};

// One line of scripted input. Only the fields of its kind are set.
struct InputEvent {
  uint32_t at_ms = 0;
  InputKind kind = InputKind::kClose;
  int32_t x = 0, y = 0;  // click, rclick, move, mclick
  // key: the character code (space 0x20, enter 0x0D); menu: the command id;
  // hold, release: the HeldControl; pad: the PadButton.
  uint32_t code = 0;
  std::optional<Control> control;  // key (a named control) and wheel
  bool yes = false;                // answer
  std::string text;                // type: the entry (UTF-8); shot: the file to write
  bool operator==(const InputEvent&) const = default;
};

// Parses the --input format: one event a line, `<ms> <event> [args]`, '#'
// starting a comment except inside the text of `type`. On success `events`
// holds them ordered by time (lines of the same time keep their order). On
// a malformed line returns false with `error` naming the line. Safe on any
// bytes; the only entry point the fuzz target needs.
bool ParseInputScript(std::string_view text, std::vector<InputEvent>* events, std::string* error);

// The control a letter key stands for besides its character (A
// auto-forward, H the window erase), as the window's keys do.
std::optional<Control> ControlOfLetter(uint32_t code);

// The event's name as an input line writes it ("click", "type", ...).
std::string_view InputKindName(InputKind kind);

}  // namespace velq
