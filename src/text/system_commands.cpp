// The script's side of the system menu: the right-click modes and the
// script menu, system calls, the menu layout and colours, the main menu
// driven from the script, the click trap and the script's message box.
#include <string>
#include <utility>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "core/wait.h"
#include "shell/main_menu.h"
#include "shell/shell.h"
#include "text/system_menu.h"
#include "text/text.h"

namespace velq {
namespace {

// The kind words of rmenu and systemcall; -1 for any other word.
int32_t KindOfWord(std::string_view word) {
  static constexpr std::pair<std::string_view, int32_t> kWords[] = {
      {"lookback", kSystemLookback}, {"windowerase", kSystemWindowErase},
      {"load", kSystemLoad},         {"save", kSystemSave},
      {"reset", kSystemReset},       {"skip", kSystemSkip},
  };
  for (const auto& [name, kind] : kWords)
    if (word == name) return kind;
  return -1;
}

[[noreturn]] void RmenuError(Engine& e) {
  FatalError(e, Sjis(kErrorTitle), Sjis("rmenu命令へのパラメータが間違っています。"));
}

// Blanks are skipped on both sides of the comma, so the next read starts directly on the following
// argument.
void RequireComma(Engine& e) {
  SkipBlanks(e);
  ExpectComma(e);
  SkipBlanks(e);
}

// Pumps `count` messages, one at a time with a pause after each, the way a
// posted menu command is given time to act before and after it. Not a
// RunWait: the command is given a number of rounds, not a length of time.
// Each round handles at most one message and then sleeps `pause_ms` (0:
// only gives up the time slice) whether or not one came, so the command
// acts after the same number of turns whatever is queued; a RunWait would
// handle every message that arrived during its pause.
void PumpMessages(Engine& e, int count, int32_t pause_ms) {
  for (int i = 0; i < count; ++i) {
    PumpPending(e);
    e.platform.SleepMs(static_cast<uint32_t>(pause_ms));
  }
}

// Posting only queues the command; it takes effect when a later pump dispatches it. The first 50
// rounds let older messages go first, the second 50 let the command act before the script goes on.
// A pause of 1 ms asks for 100 ms of sleep in all.
void PostMenuCommand(Engine& e, uint32_t id, int32_t pause_ms) {
  PumpMessages(e, 50, pause_ms);
  e.platform.PostMessage({MessageKind::kCommand, 0, 0, id});
  PumpMessages(e, 50, pause_ms);
}

[[noreturn]] void MenuColorError(Engine& e) {
  FatalError(e, Sjis(kErrorTitle), Sjis("menuselectcolorのパラメータが違います。"));
}

// The '#' is tested but not consumed, because ReadColorAtPos starts from the same position.
uint32_t ReadMenuColor(Engine& e) {
  if (ByteAtPos(e) != '#') MenuColorError(e);
  return ReadColorAtPos(e);
}

}  // namespace

// Reads label and kind word pairs up to the end of the line: "Save",save,"Load",load gives two
// entries of kinds 3 and 2. Mode 1 makes SystemMenu offer this list on a right click.
void cmd_rmenu(Engine& e) {
  TextState& t = e.text;
  t.right_click_mode = 1;
  // Each rmenu replaces the previous list instead of adding to it.
  t.script_menu.clear();
  ReadBuffer buffer;
  for (bool first = true;; first = false) {
    if (!first) RequireComma(e);
    // Tested before the entry is read, so a full list takes no more; ChooseFromScriptMenu copies
    // the labels into an array of this same capacity.
    if (t.script_menu.size() >= kScriptMenuCapacity)
      FatalError(e, Sjis(kErrorTitle), Sjis("rmenu命令の項目が多すぎます（50個まで）。"));
    ScriptMenuEntry entry;
    entry.label = ReadStringValue(e);
    RequireComma(e);
    entry.kind = KindOfWord(ReadToken(e, buffer));
    // A stored kind of -1 would look to SystemMenu like a cancelled menu.
    if (entry.kind < 0) RmenuError(e);
    t.script_menu.push_back(std::move(entry));
    SkipBlanks(e);
    const char next = ByteAtPos(e);
    if (next == '\0' || next == '\n') return;
  }
}

void cmd_rlookback(Engine& e) {
  e.text.right_click_mode = -1;
}

// Mode -2 makes SystemMenu ignore right clicks, while systemcall requests still get through.
void cmd_roff(Engine& e) {
  e.text.right_click_mode = -2;
}

// Kept apart from right_click_mode: 0 turns right clicks off, and a later nonzero value brings
// back the same mode and script menu.
void cmd_rmode(Engine& e) {
  e.text.right_click_enabled = ReadNumber(e);
}

void cmd_systemcall(Engine& e) {
  ReadBuffer buffer;
  const int32_t kind = KindOfWord(ReadToken(e, buffer));
  if (kind < 0) FatalError(e, Sjis(kErrorTitle), Sjis("systemcall命令へのパラメータが間違っています。"));
  SystemMenu(e, kind);
  // SystemMenu only raises these flags. A confirmed reset is carried out here; otherwise the load
  // flag is cleared so that a later check does not see it again.
  if (e.text.reset_requested)
    Reset(e);
  else
    e.text.game_loaded = false;
}

void cmd_menusetwindow(Engine& e) {
  MenuLook& m = e.text.menu;
  m.char_width = ReadNumber(e);
  ExpectComma(e);
  m.char_height = ReadNumber(e);
  ExpectComma(e);
  // The script gives the gap between cells, and the pitch is size plus gap: width 24 and gap 2
  // give 26. The sum is made in 64 bits and then saturated, so large values cannot wrap.
  m.pitch_x = PixelRect::Saturate(int64_t{m.char_width} + ReadNumber(e));
  ExpectComma(e);
  m.pitch_y = PixelRect::Saturate(int64_t{m.char_height} + ReadNumber(e));
  ExpectComma(e);
  m.bold = ReadNumber(e);
  ExpectComma(e);
  m.shadow = ReadNumber(e);
  ExpectComma(e);
  // Without a '#' the previous tint stays.
  if (ByteAtPos(e) == '#') m.tint = ReadColorAtPos(e);
}

void cmd_menuselectcolor(Engine& e) {
  MenuLook& m = e.text.menu;
  SkipBlanks(e);
  m.highlight_color = ReadMenuColor(e);
  if (ByteAtPos(e) != ',') MenuColorError(e);
  ++e.core.script.pos;
  m.normal_color = ReadMenuColor(e);
  if (ByteAtPos(e) != ',') MenuColorError(e);
  ++e.core.script.pos;
  m.empty_slot_color = ReadMenuColor(e);
}

void cmd_savename(Engine& e) {
  SaveMenuNames& n = e.text.save_names;
  n.save_caption = ReadStringValue(e);
  ExpectComma(e);
  n.load_caption = ReadStringValue(e);
  ExpectComma(e);
  // SlotLabel puts this word before the slot number, and SaveLoadMenu uses its byte length to cut
  // out the short name for the confirmation.
  n.slot_word = ReadStringValue(e);
}

void cmd_killmenu(Engine& e) {
  RemoveMenuBarEntry(e, ReadNumber(e));
}

void cmd_menu_full(Engine& e) {
  PostMenuCommand(e, kMenuFullScreen, 1);
}

void cmd_menu_window(Engine& e) {
  PostMenuCommand(e, kMenuWindow, 0);
}

void cmd_menu_click_page(Engine& e) {
  PostMenuCommand(e, kMenuPageMode, 1);
}

void cmd_menu_click_def(Engine& e) {
  PostMenuCommand(e, kMenuDisplayDefault, 1);
}

void cmd_trap(Engine& e) {
  SkipBlanks(e);
  const char first = ByteAtPos(e);
  ReadBuffer buffer;
  if (first == '*') {
    e.core.trap_label.assign(ReadLabel(e, buffer));
    // Releases and characters already queued are dropped, so input from before the trap is not
    // taken for it.
    e.platform.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
    return;
  }
  if ((first == 'o' || first == 'O') && ReadToken(e, buffer) == "off") {
    e.core.trap_label.clear();
    return;
  }
  FatalError(e, Sjis(kErrorTitle), Sjis("trap命令のパラメータは、offもしくは*ラベル名です。"));
}

void cmd_mesbox(Engine& e) {
  const std::string message = ReadStringValue(e);
  ExpectComma(e);
  const std::string title = ReadStringValue(e);
  // The main timer stays stopped while the box is open.
  e.platform.StopTimer(kMainTimerId);
  e.platform.MessageBoxOk(title, message);
  e.platform.StartTimer(kMainTimerId, kMainTimerPeriodMs);
}

}  // namespace velq
