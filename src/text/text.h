// Text display operations other subsystems call.
#pragma once

#include <cstdint>
#include <string_view>

namespace velq {

struct Engine;

// Displays one text line (Shift-JIS, already expanded). Writes the `text`
// transcript line, then draws the line cell by cell and performs its
// controls and waits. Afterwards the caller checks `reset_requested`.
void DisplayText(Engine& e, std::string_view line);
// Hands the line the display has drawn but not yet handed out (one that
// continued without a break) to the platform's text out. The display calls
// it itself; a choice list calls it first so that its text leaves in order.
void HandOutPendingLine(Engine& e);

// Ends the current row: a line mark in the history, column 0, next row.
// Filling the last row is fatal ("文字が枠をはみ出してしまいました。").
void NewLine(Engine& e);

// Starts an empty page: cursor to (0, 0), layer and mask cleared, the
// selected face made current; a shown window is redrawn empty at once.
void ClearTextPage(Engine& e);

// Puts the text window (with the current page) on the screen through the
// window transition.
void ShowTextWindow(Engine& e);

// What a right click during a click wait does: the right-click request of
// the system menu, or nothing (`click` and `clickpos`).
enum class RightClicks { kSystemMenu, kIgnored };

// Waits for the player (left click, Space, Enter, skip mode or autoclick)
// with the cursor chosen by `wait_kind` at `wait_cursor_x/y`. A right click
// goes to SystemMenu unless `right_clicks` ignores it; afterwards the
// caller checks `reset_requested` and `game_loaded`.
void ClickWait(Engine& e, RightClicks right_clicks = RightClicks::kSystemMenu);

// The text history writers.
void AppendHistoryCell(Engine& e, char first, char second);
void AppendHistoryLineMark(Engine& e);
void AppendHistoryPageMark(Engine& e);  // keeps the last ten pages
void ClearHistory(Engine& e);

// The text side of every start of the engine, before the define block: no
// pending reset, load or menu, pictures erase the window, the speed table
// 40, 10, 0 ms, the instant window effect, no click string, right clicks
// erase the window, the default face "ＭＳ ゴシック".
void ResetTextAtEngineStart(Engine& e);
// The glyph buffer (128x128, black) and the text layer with its coverage
// mask (640x480, black and 0): two separate steps of the engine start.
void CreateGlyphBuffer(Engine& e);
void CreateTextLayer(Engine& e);
// The play reset's black screen, text side: glyph buffer, text layer and
// coverage mask cleared.
void ClearTextSurfaces(Engine& e);

// The text side of the play reset, in the reset's order: text mode on,
// pictures erase the window, no window image, the selected face current,
// right clicks on, no pending reset, load, menu or autoclick, bold and
// shadow, the history emptied, white text, the two default wait cursors
// loaded (a missing file gives a 1x1 image) with relative placement, zero
// offsets and no file name, then the window's geometry, speed and colour,
// the text cursor at the top left and the window hidden.
void ResetTextForPlay(Engine& e);

// Makes sure the text layer and the glyph buffer exist with their sizes.
void EnsureTextSurfaces(Engine& e);
// Makes sure the glyph buffer holds a cell of the given size at three times
// its size (capped at three screens).
void EnsureGlyphBuffer(Engine& e, int32_t char_width, int32_t char_height);

// Choices (text/choices.cpp). DrawChoiceItem draws one label in `color`
// (0xRRGGBB) at a cell position of the text window, or at pixel (-column,
// -row) when a value is negative; it moves the position to the start of
// the next row and returns the number of cells drawn (at most the window's
// columns). ChooseItem shows `count` labels from (column, row) and returns
// the chosen index, or -1 when the list was cancelled (system-menu layout)
// or a reset or a load interrupted it. Both draw in the centred layout of
// the system menus while `system_menu_active` is set.
int32_t DrawChoiceItem(Engine& e, std::string_view label, int32_t& column, int32_t& row, uint32_t color);
int32_t ChooseItem(Engine& e, int32_t count, int32_t column, int32_t row, const std::string_view* labels);

}  // namespace velq
