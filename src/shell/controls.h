// The player's controls beyond the mouse (platform/controls.h) as the window
// procedure hands them on. Each acts only through what a game already has:
// the requests a wait takes (shell/input.h), the skip mode, the menu's own
// commands, the quit confirmation; and does nothing where the mouse action
// it stands for would do nothing.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace velq {

struct Engine;

// One kControl message. The arrows are the highlight's and Escape is the
// right click (window_proc.cpp); everything else is handled here.
void OnControl(Engine& e, const Message& m);

// One kHold message: the skip key pressed (x 1) or released (x 0). Pressed,
// it is the menu's "選択肢まで進む" while that entry is on the menu bar.
void OnHold(Engine& e, const Message& m);

// After every message: a skip key still held keeps the skip mode on, so it
// comes back after the choice or the click that stopped it.
void KeepHeldSkip(Engine& e);

// A short notice after the game's title in the title bar, taken away after
// kNoticeMs by the notice timer (EndNotice).
void ShowNotice(Engine& e, std::string_view sjis_text);
void EndNotice(Engine& e);

// The text of the F1 box: every control and what it does.
std::string_view ControlsHelpText();

}  // namespace velq
