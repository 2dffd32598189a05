// The system menu behind right clicks and the script's system calls, and
// the screens it opens: the lookback, the save and load slot lists and the
// yes/no confirmation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/save_folder.h"

namespace velq {

struct Engine;

// The system-call kinds, also the kinds of the script menu's entries.
enum SystemKind : int32_t {
  kSystemLookback = 0,
  kSystemWindowErase = 1,
  kSystemLoad = 2,
  kSystemSave = 3,
  kSystemReset = 4,
  kSystemSkip = 5,
};
inline constexpr int32_t kRightClickRequest = -1;

// Request -1 is a right click inside a wait; 0..5 are the system-call kinds.
// Never nested: a request made while one runs is ignored. Callers test
// `reset_requested` and `game_loaded` afterwards.
void SystemMenu(Engine& e, int32_t request);

// The player's shortcuts into the right-click menu's screens, at a wait
// that offers that menu: the lookback (Page Up, the wheel, the pad's Y and
// LB) and the window erase (H, the middle button). Each is offered where a
// right click reaches it: the right-click mode is its own (-1 lookback,
// 0 erase) or the script menu has an entry of its kind; never with right
// clicks off or while a system menu runs.
inline constexpr int32_t kNoShortcut = -1;
bool ShortcutOffered(const Engine& e, int32_t kind);
// Takes the requests recorded: the kind of the one to run, or kNoShortcut.
int32_t TakeSystemShortcut(Engine& e);
// Runs it as the right-click menu would, without the menu screen.
void RunSystemShortcut(Engine& e, int32_t kind);

// Takes the text window off the screen until the next left or right click
// (or Space or Enter), then puts it back; both through the window
// transition. Nothing happens while the window is hidden.
void EraseWindowUntilClick(Engine& e);

// Lookback (text/lookback.cpp). Page k of the history, 0 the oldest, with
// its line marks and without page marks.
std::string GetHistoryPage(const Engine& e, int32_t k);
// Shows the completed pages until a right click: 0 when there was none
// to show (only the refusal sound plays), 1 after the viewer closed.
int32_t LookbackViewer(Engine& e);
// The four default arrow images, unless lookbackbutton loaded its own; a
// missing file leaves its image empty.
void LoadDefaultLookbackButtons(Engine& e);

// Save and load screens (text/save_load_menu.cpp). The date of a slot as
// the list shows it: "%2d月%2d日%2d時%02d分" made full-width.
std::string SlotDate(const LocalFileTime& when);
// The label of slot `index` (0-based) among `slots`, and its short name
// used in the confirmation.
std::string SlotLabel(const Engine& e, int32_t index, int32_t slots, const std::optional<LocalFileTime>& when);
// The slot list: mode 1 save, 0 load. The chosen 0-based index, or -1.
int32_t SaveLoadMenu(Engine& e, int32_t mode, std::string& slot_name);
// 1 yes, 0 no, -1 cancelled with the right button.
int32_t ConfirmDialog(Engine& e, std::string_view message);
// The save flow; the load flow returns true when a game was loaded.
void SaveFlow(Engine& e);
bool LoadFlow(Engine& e);
// Clears the text page and the first-item flag: each menu screen starts
// from a freshly tinted picture.
void StartMenuScreen(Engine& e);

}  // namespace velq
