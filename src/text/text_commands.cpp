// Script commands that configure the text window and write into it.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/saturate.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "text/text.h"
#include "text/text_display_internal.h"

namespace velq {
namespace {

// Takes the window off the screen whatever the picture-change setting says.
void HideTextWindow(Engine& e) {
  PrepareTextWindowForPicture(e, WindowErase::kAlways);
}

// The window rectangle of setwindow: a colour with four corners, or a
// window image whose size gives the right and bottom edges.
void ReadWindowLook(Engine& e) {
  TextWindow& w = e.text.window;
  if (ByteAtPos(e) == '#') {
    w.window_color = static_cast<int32_t>(ReadColorAtPos(e));
    ExpectComma(e);
    w.left = ReadNumber(e);
    ExpectComma(e);
    w.top = ReadNumber(e);
    ExpectComma(e);
    w.right = ReadNumber(e);
    ExpectComma(e);
    w.bottom = ReadNumber(e);
    w.window_image.Release();
    w.window_image_name.clear();
    return;
  }
  w.window_color = -1;
  w.window_image_name = ReadStringValue(e);
  LoadTaggedImage(e, w.window_image, w.window_image_name);
  ExpectComma(e);
  w.left = ReadNumber(e);
  ExpectComma(e);
  w.top = ReadNumber(e);
  // Held to the int range: a window placed near the largest coordinate
  // must not wrap round to the left.
  w.right = PixelRect::Saturate(int64_t{w.left} + w.window_image.CellWidth() - 1);
  w.bottom = PixelRect::Saturate(int64_t{w.top} + w.window_image.height - 1);
}

}  // namespace

void cmd_setwindow(Engine& e) {
  HideTextWindow(e);
  ClearTextPage(e);
  ClearHistory(e);
  TextWindow& w = e.text.window;
  auto next = [&]() {
    ExpectComma(e);
    return ReadNumber(e);
  };
  w.text_x = ReadNumber(e);
  w.text_y = next();
  w.columns = next();
  w.rows = next();
  if (w.columns < 0 || w.rows < 0)
    FatalError(e, Sjis(kErrorTitle), Sjis("setwindowの縦横文字数指定が間違っています。"));
  w.char_width = next();
  w.char_height = next();
  w.pitch_x = PixelRect::Saturate(int64_t{w.char_width} + next());
  w.pitch_y = PixelRect::Saturate(int64_t{w.char_height} + next());
  w.speed_ms = next();
  w.bold = next();
  w.shadow = next();
  ExpectComma(e);
  ReadWindowLook(e);
  CopyDisplayToWindow(e, kScreenRect);
}

void cmd_texton(Engine& e) {
  DrawTextLine(e, "");
}

void cmd_textoff(Engine& e) {
  HideTextWindow(e);
}

void cmd_textclear(Engine& e) {
  AppendHistoryPageMark(e);
  ClearTextPage(e);
}

void cmd_textmode(Engine& e) {
  const int32_t mode = ReadNumber(e);
  if (e.text.text_window_shown) PrepareTextWindowForPicture(e);
  e.text.text_mode_on = mode;
}

void cmd_textspeed(Engine& e) {
  e.text.window.speed_ms = ReadNumber(e);
}

void cmd_defaultspeed(Engine& e) {
  auto& table = e.text.speed_table;
  table[0] = ReadNumber(e);
  ExpectComma(e);
  table[1] = ReadNumber(e);
  ExpectComma(e);
  table[2] = ReadNumber(e);
}

void cmd_clickstr(Engine& e) {
  e.text.click_chars = ReadStringValue(e);
  ExpectComma(e);
  e.text.click_lines = ReadNumber(e);
}

void cmd_br(Engine& e) {
  NewLine(e);
}

void cmd_locate(Engine& e) {
  CommitSnapshot(e);
  // Held within +-2^30: a cursor that far out is never drawn, and the
  // column can still be counted on without overflowing.
  e.text.cursor.column = ClampPosition(ReadNumber(e));
  ExpectComma(e);
  e.text.cursor.row = ClampPosition(ReadNumber(e));
}

void cmd_puttext(Engine& e) {
  const std::string text = ReadStringValue(e);
  DisplayText(e, text);
  if (e.text.reset_requested) Reset(e);
}

void cmd_erasetextwindow(Engine& e) {
  e.text.erase_on_picture_change = ReadNumber(e);
}

void cmd_defaultfont(Engine& e) {
  e.text.default_face = ReadStringValue(e);
}

void cmd_windoweffect(Engine& e) {
  TextState& t = e.text;
  t.window_effect = ReadNumber(e);
  if (t.window_effect == 1) return;
  ExpectComma(e);
  t.window_effect_ms = ReadNumber(e);
  if (t.window_effect != 15 && t.window_effect != 18) return;
  ExpectComma(e);
  t.window_effect_mask = ReadStringValue(e);
}

}  // namespace velq
