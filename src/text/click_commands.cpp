// Script commands of the click wait: autoclick, click, clickpos and the
// two wait-cursor settings.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/saturate.h"
#include "core/variables.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "text/text.h"

namespace velq {
namespace {

// ClickWait with right clicks ignored, and the reset or load it may leave.
// False when the play was reset.
bool PlainClickWait(Engine& e) {
  TextState& t = e.text;
  ClickWait(e, RightClicks::kIgnored);
  if (t.reset_requested) {
    Reset(e);
    return false;
  }
  t.game_loaded = false;
  return true;
}

void SetCursor(Engine& e, int32_t relative) {
  const int32_t index = ReadNumber(e);
  if (index != 0 && index != 1)
    FatalError(e, Sjis(kErrorTitle), Sjis("カーソルは０（通常）と１（クリック消去用）です。"));
  ExpectComma(e);
  WaitCursor& cursor = e.text.wait_cursors[static_cast<size_t>(index)];
  cursor.file_name = ReadStringValue(e);
  ExpectComma(e);
  // Held within the position range, as the text cursor is: far off the
  // screen is as far as an offset needs to reach.
  cursor.dx = ClampPosition(ReadNumber(e));
  ExpectComma(e);
  cursor.dy = ClampPosition(ReadNumber(e));
  cursor.relative = relative;
  LoadTaggedImage(e, cursor.image, cursor.file_name);
}

}  // namespace

void cmd_autoclick(Engine& e) {
  const int32_t ms = ReadNumber(e);
  TextState& t = e.text;
  t.autoclick_on = true;
  e.platform.PostMessage(Message{MessageKind::kCommand, 0, 0, kMenuDisplayDefault});
  t.autoclick_ms = ms;
  if (ms == 0) t.autoclick_on = false;
}

void cmd_click(Engine& e) {
  PlainClickWait(e);
}

void cmd_clickpos(Engine& e) {
  const int32_t x_var = ReadVariableTarget(e, '%', "clickposの第一引数は数字変数です。");
  ExpectComma(e);
  const int32_t y_var = ReadVariableTarget(e, '%', "clickposの第ニ引数は数字変数です。");
  // After a reset the variables belong to the new play.
  if (!PlainClickWait(e)) return;
  e.core.vars.num[static_cast<size_t>(x_var)] = e.shell.click_x;
  e.core.vars.num[static_cast<size_t>(y_var)] = e.shell.click_y;
  ClampAllVariables(e);
}

void cmd_setcursor(Engine& e) {
  SetCursor(e, 1);
}

void cmd_abssetcursor(Engine& e) {
  SetCursor(e, 0);
}

}  // namespace velq
