// Picture buttons: btndef loads the picture of the lit buttons, btn defines
// one, btnwait lights the button under the mouse (or the one the arrow keys
// move to) and waits for a click.
// Buttons draw straight onto the DisplaySurface and the window; the
// picture state does not change, so a later composition wipes a highlight.
#include <optional>

#include "core/commands.h"
#include "core/variables.h"
#include "core/wait.h"
#include "graphics/button_navigation.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"
#include "graphics/window_picture.h"
#include "shell/input.h"

namespace velq {
namespace {

// The last button whose rectangle (edges inside) holds the point: where
// buttons overlap, the one defined last wins. -1: none.
int ButtonAt(const ButtonTable& table, int32_t x, int32_t y) {
  for (int i = table.count - 1; i >= 0; --i) {
    const Button& b = table.buttons[static_cast<size_t>(i)];
    if (x >= b.x && x <= b.right && y >= b.y && y <= b.bottom) return i;
  }
  return -1;
}

// Copies a block of any picture onto the 24-bit display, clipped to both
// (a button picture may be a palette one).
void CopyBlock(Surface& display, const Surface& src, int sx, int sy, int w, int h, int x, int y) {
  if (src.bits_per_pixel == 24) {
    display.CopyRect(x, y, w, h, src, sx, sy);
    return;
  }
  if (!src.HasImage()) return;
  const PixelRect to = Intersect(PixelRect::At(x, y, w, h), display.Bounds());
  for (int j = to.top; j < to.bottom; ++j) {
    for (int i = to.left; i < to.right; ++i) {
      const int64_t px = int64_t{sx} + (i - x), py = int64_t{sy} + (j - y);
      if (px < 0 || py < 0 || px >= src.width || py >= src.height) continue;
      src.ColorAt(static_cast<int>(px), static_cast<int>(py), display.Row(j) + i * 3);
    }
  }
}

PixelRect AreaOf(const Button& b) {
  return PixelRect::At(b.x, b.y, b.width, b.height);
}

void Light(Engine& e, const Button& b) {
  CopyBlock(e.graphics.display, e.graphics.button, b.source_x, b.source_y, b.width, b.height, b.x, b.y);
  CopyDisplayToWindow(e, AreaOf(b));
}

void Restore(Engine& e, const Button& b) {
  e.graphics.display.CopyRect(b.x, b.y, b.width, b.height, e.graphics.screen, b.x, b.y);
  CopyDisplayToWindow(e, AreaOf(b));
}

// Where a scripted advance clicks: on the button under the pointer, else
// on the first one defined (the game's usual "go on"), else where the
// pointer is (a click outside every button).
WindowPoint AdvanceTarget(const Engine& e, const ButtonTable& table) {
  const WindowPoint pointer = PointerPoint(e);
  if (table.count == 0 || ButtonAt(table, pointer.x, pointer.y) >= 0) return pointer;
  const Button& first = table.buttons[0];
  return WindowPoint{PixelRect::Saturate(int64_t{first.x} + (first.width - 1) / 2),
                     PixelRect::Saturate(int64_t{first.y} + (first.height - 1) / 2)};
}

// A point of button i that no button defined after it covers, if any: its
// middle, else a corner.
std::optional<WindowPoint> ClickPointOf(const ButtonTable& table, int i) {
  const Button& b = table.buttons[static_cast<size_t>(i)];
  const int32_t mid_x = PixelRect::Saturate(int64_t{b.x} + (b.width - 1) / 2);
  const int32_t mid_y = PixelRect::Saturate(int64_t{b.y} + (b.height - 1) / 2);
  for (WindowPoint p : {WindowPoint{mid_x, mid_y}, WindowPoint{b.x, b.y}, WindowPoint{b.right, b.y},
                        WindowPoint{b.x, b.bottom}, WindowPoint{b.right, b.bottom}})
    if (p.x >= 0 && p.x < kScreenWidth && p.y >= 0 && p.y < kScreenHeight && ButtonAt(table, p.x, p.y) == i) return p;
  return std::nullopt;
}

// Every button a click can reach, then a point outside them all (the 0 a
// click there returns) when the buttons leave one.
std::vector<PlayerWaitItem> OfferedButtons(const ButtonTable& table) {
  std::vector<PlayerWaitItem> items;
  for (int i = 0; i < table.count; ++i)
    if (auto p = ClickPointOf(table, i)) items.push_back({*p, table.buttons[static_cast<size_t>(i)].number});
  constexpr int kStepPx = 8;
  for (int y = 0; y < kScreenHeight; y += kStepPx)
    for (int x = 0; x < kScreenWidth; x += kStepPx)
      if (ButtonAt(table, x, y) < 0) {
        items.push_back({WindowPoint{x, y}, 0});
        return items;
      }
  return items;
}

}  // namespace

int32_t ButtonWait(Engine& e) {
  ShellState& s = e.shell;
  const ButtonTable& table = e.graphics.buttons;
  PrepareTextWindowForPicture(e);
  s.skip_to_choice = false;
  DiscardEarlierInput(e);
  int lit = -1;
  // The old highlight goes before the new one is drawn: they may overlap.
  auto light = [&](int under) {
    if (under == lit) return;
    if (lit >= 0) Restore(e, table.buttons[static_cast<size_t>(lit)]);
    if (under >= 0) Light(e, table.buttons[static_cast<size_t>(under)]);
    lit = under;
  };
  std::optional<ButtonLayout> layout;  // worked out at the first arrow
  int32_t result = 0;
  WaitRules rules;
  rules.player_wait = PlayerWaitKind::kButton;
  rules.advance_point = [&]() -> std::optional<WindowPoint> { return AdvanceTarget(e, table); };
  rules.items = [&] { return OfferedButtons(table); };
  rules.ends = [&](bool handled) {
    if (!handled) return false;
    if (s.last_message == MessageKind::kMouseMove) light(ButtonAt(table, s.mouse_x, s.mouse_y));
    if (const std::optional<Control> arrow = TakeArrow(e)) {
      if (!layout) layout = LayOutButtons(table);
      light(NextButton(*layout, lit, *arrow));
    }
    if (TakeLeftClick(e)) {
      result = lit >= 0 ? table.buttons[static_cast<size_t>(lit)].number : 0;
      return true;
    }
    if (TakeRightClick(e)) {
      e.graphics.display.CopyRect(0, 0, kScreenWidth, kScreenHeight, e.graphics.screen, 0, 0);
      RunEffect(e, 1, 0, "", nullptr);
      result = -1;
      return true;
    }
    return false;
  };
  RunWait(e, rules);
  return result;
}

void cmd_btndef(Engine& e) {
  ReadBuffer name;
  ReadString(e, name);
  e.graphics.buttons.count = 0;
  LoadTaggedImage(e, e.graphics.button, name.view());
}

// Beyond the table's 256 places a button is read and then ignored.
void cmd_btn(Engine& e) {
  Button b;
  int32_t* fields[] = {&b.number, &b.x, &b.y, &b.width, &b.height, &b.source_x, &b.source_y};
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) ExpectComma(e);
    *fields[i] = ReadNumber(e);
  }
  b.right = PixelRect::Saturate(int64_t{b.x} + b.width - 1);
  b.bottom = PixelRect::Saturate(int64_t{b.y} + b.height - 1);
  ButtonTable& table = e.graphics.buttons;
  if (table.count < kButtonCount) table.buttons[static_cast<size_t>(table.count++)] = b;
}

// 0 (a click outside every button) and -1 (a right click) keep the
// buttons for another btnwait; a button's own number ends them.
void cmd_btnwait(Engine& e) {
  const int32_t n = ReadVariableTarget(e, '%', "btnwaitの第一引数は数字変数です。");
  const int32_t result = ButtonWait(e);
  e.core.vars.num[static_cast<size_t>(n)] = result;
  if (result > 0) {
    e.graphics.button.Release();
    e.graphics.buttons.count = 0;
  }
  ClampAllVariables(e);
}

}  // namespace velq
