// The main menu "IDR_MENU": its description for the platform and the font
// popup filled from the installed fixed-pitch families.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace velq {

struct Engine;

// The menu bar with its labels, identifiers and order; the check marks
// mirror the engine's current settings (at program start: "ウィンドウ",
// "デフォルト" twice, "普通", "オン").
Platform::MenuBar BuildMainMenu(const Engine& e);

// Gives the window a fresh main menu and fills the "フォント" popup:
// every family the glyph renderer reports counts, those beginning with '@'
// are not listed, and the listed ones take their count as identifier
// (0 to 255; families counted beyond that are left out). "デフォルト" ends
// up checked. Called at every engine start.
void InstallMainMenu(Engine& e);

// killmenu: removes the entry at a 0-based position of the bar (nothing
// for a position with no entry).
void RemoveMenuBarEntry(Engine& e, int32_t position);
// True while the menu bar still offers the command `id` (the fonts are not
// looked at): what a player's key standing for it needs.
bool MenuOffers(const Engine& e, uint32_t id);

// Moves the check mark of a radio group: `on` checked, `off` unchecked.
void CheckMenuPair(Engine& e, uint32_t on, uint32_t off);

}  // namespace velq
