// Lists of choices: drawing one label, letting the player pick one with
// the mouse, and the commands select, selgosub, selnum and selectcolor.
// The same two operations draw the system menus in a centred layout on a
// tinted screen while the system menu is active.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "shell/input.h"
#include "shell/reload.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/glyph_cell.h"
#include "text/line_break.h"
#include "text/plain_text.h"
#include "text/system_menu.h"
#include "text/text.h"

namespace velq {
namespace {

// Positions beyond this many pixels draw nothing either way; keeping them
// here keeps every sum below in range.
constexpr int64_t kFarAway = 1 << 20;

// Menu voices by role.
constexpr size_t kMenuVoiceOpen = 0, kMenuVoiceCancel = 1, kMenuVoiceOver = 2, kMenuVoiceDecide = 3;

struct ItemMetrics {
  int32_t char_width, char_height, pitch_x, pitch_y;
  bool bold, shadow;
};

bool MenuLayout(const Engine& e) {
  return e.text.system_menu_active != 0;
}

ItemMetrics MetricsFor(const Engine& e) {
  if (MenuLayout(e)) {
    const MenuLook& m = e.text.menu;
    return {m.char_width, m.char_height, m.pitch_x, m.pitch_y, m.bold != 0, m.shadow != 0};
  }
  const TextWindow& w = e.text.window;
  return {w.char_width, w.char_height, w.pitch_x, w.pitch_y, w.bold != 0, w.shadow != 0};
}

int Clamped(int64_t v) {
  return static_cast<int>(std::clamp(v, -kFarAway, kFarAway));
}

// Multiplies the whole ScreenSurface by the menu tint, channel by channel.
void TintScreen(Engine& e) {
  const auto& mul = MulTable();
  const uint32_t tint = e.text.menu.tint;
  const uint8_t factor[3] = {static_cast<uint8_t>(tint), static_cast<uint8_t>(tint >> 8),
                             static_cast<uint8_t>(tint >> 16)};
  Surface& screen = e.graphics.screen;
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* p = screen.Row(y);
    for (int x = 0; x < kScreenWidth * 3; ++x) p[x] = mul[p[x]][factor[x % 3]];
  }
  e.text.text_window_shown = true;
}

// The tinted background under the first item of a system menu screen.
void LayMenuBackground(Engine& e) {
  TextState& t = e.text;
  t.menu.first_item_drawn = 1;
  t.text_in_composition = false;
  ComposeScreen(e);
  TintScreen(e);
  t.text_in_composition = true;
  RunEffect(e, 1, 0, "", nullptr);
}

// Where item cells may be drawn: the text window kept on the screen, or the
// whole screen for a system menu.
PixelRect ItemClip(const Engine& e) {
  const PixelRect screen{0, 0, kScreenWidth, kScreenHeight};
  if (MenuLayout(e)) return screen;
  const TextWindow& w = e.text.window;
  return Intersect(PixelRect::FromInclusive(w.left, w.top, w.right, w.bottom), screen);
}

// One cell on a freshly restored background, then shown.
void DrawItemCell(Engine& e, const char cell[2], int x, int y, const CellLook& look, const PixelRect& clip) {
  if (x >= clip.right || y >= clip.bottom || x + look.char_width + 1 <= clip.left ||
      y + look.char_height + 1 <= clip.top)
    return;
  if (!MenuLayout(e)) ComposeScreen(e, PixelRect::FromInclusive(x, y, x + look.char_width, y + look.char_height));
  e.graphics.display.CopyRect(x, y, look.char_width + 1, look.char_height + 1, e.graphics.screen, x, y);
  RenderGlyphCell(e, cell, look);
  BlendGlyphCell(e, x, y, look, clip);
  CopyDisplayToWindow(e, PixelRect::At(x, y, look.char_width + (look.shadow ? 1 : 0), look.char_height));
}

// A cell no larger than the screen: the glyph buffer holds no more, and
// the sums of positions and sizes stay in range.
CellLook LookFor(const ItemMetrics& m, uint32_t color) {
  return CellLook{std::clamp(m.char_width, 0, kScreenWidth),
                  std::clamp(m.char_height, 0, kScreenHeight),
                  m.bold,
                  m.shadow,
                  static_cast<uint8_t>(color >> 16),
                  static_cast<uint8_t>(color >> 8),
                  static_cast<uint8_t>(color)};
}

}  // namespace

namespace {

// The cell at label[i], skipping blanks; returns the index after it, or
// npos at the end. A cell holds a double-byte character or two single-byte
// ones; a single-byte character with no partner (the label ends, or a
// double-byte character follows) shares its cell with a blank rather than
// being lost or paired with half of the next character, as in the text
// display. A lead byte cut off by the end of the label ends it.
size_t TakeCell(std::string_view label, size_t i, char cell[2]) {
  while (i < label.size() && (label[i] == '\t' || label[i] == ' ')) ++i;
  if (i >= label.size()) return std::string_view::npos;
  const auto lead = [](char c) { return IsSjisLead(static_cast<unsigned char>(c)); };
  cell[0] = label[i];
  cell[1] = i + 1 < label.size() ? label[i + 1] : '\0';
  if (lead(cell[0])) return cell[1] == '\0' ? std::string_view::npos : i + 2;
  if (cell[1] != '\0' && !lead(cell[1])) return i + 2;
  cell[1] = ' ';
  return i + 1;
}

// Where the next cell of an item goes.
struct Pen {
  int x = 0, y = 0;
  int32_t count = 0;  // cells drawn, at most the window's columns
};

// Past one drawn cell: one pitch on, or (text-window cells) to the start of
// the next row when the characters that must stay together no longer fit.
void Advance(Engine& e, Pen& pen, int32_t& column, int32_t& row, std::string_view rest, const ItemMetrics& m) {
  const TextWindow& w = e.text.window;
  if (column < 0) {
    pen.x = Clamped(int64_t{pen.x} + m.pitch_x);
    return;
  }
  ++column;
  if (pen.count < w.columns) ++pen.count;
  if (!MenuLayout(e) && int64_t{column} + GroupLength(ScanAhead(rest)) >= w.columns) {
    pen.x = w.text_x;
    pen.y = Clamped(int64_t{pen.y} + m.pitch_y);
    column = 0;
    ++row;
  } else {
    pen.x = Clamped(int64_t{pen.x} + m.pitch_x);
  }
}

}  // namespace

int32_t DrawChoiceItem(Engine& e, std::string_view label, int32_t& column, int32_t& row, uint32_t color) {
  EnsureScreenSurfaces(e);
  EnsureTextSurfaces(e);
  if (MenuLayout(e) && !e.text.menu.first_item_drawn) LayMenuBackground(e);
  const ItemMetrics m = MetricsFor(e);
  const TextWindow& w = e.text.window;
  Pen pen;
  pen.x = column < 0 ? Clamped(-int64_t{column}) : Clamped(int64_t{column} * m.pitch_x + w.text_x);
  pen.y = row < 0 ? Clamped(-int64_t{row}) : Clamped(int64_t{row} * m.pitch_y + w.text_y);
  const PixelRect clip = ItemClip(e);
  const CellLook look = LookFor(m, color);
  label = label.substr(0, std::min(label.find('\0'), label.size()));
  char cell[2];
  for (size_t i = TakeCell(label, 0, cell); i != std::string_view::npos; i = TakeCell(label, i, cell)) {
    DrawItemCell(e, cell, pen.x, pen.y, look, clip);
    Advance(e, pen, column, row, label.substr(i), m);
  }
  // Every item ends its row, so the next one starts on a row of its own.
  if (column != 0) {
    column = 0;
    ++row;
  }
  return pen.count;
}

namespace {

// Everything one ChooseItem call needs to find and redraw its items.
struct ChoiceList {
  int32_t count = 0;
  const std::string_view* labels = nullptr;
  bool menu = false;
  int32_t start_column = 0;
  std::vector<int32_t> row_start;  // count + 1 rows: item i spans [row_start[i], row_start[i+1])
  int32_t max_width = 0;           // cells of the widest item
  int32_t menu_left = 0, menu_right = 0;
  uint32_t highlight = 0, normal = 0;
};

int32_t MenuItemTop(const Engine& e, const ChoiceList& list, int32_t i) {
  return Clamped(240 - int64_t{list.count / 2 - i} * e.text.menu.pitch_y);
}

void DrawItem(Engine& e, const ChoiceList& list, int32_t i, uint32_t color) {
  int32_t column = list.menu ? -list.menu_left : list.start_column;
  int32_t row = list.menu ? -MenuItemTop(e, list, i) : list.row_start[static_cast<size_t>(i)];
  DrawChoiceItem(e, list.labels[i], column, row, color);
}

// Where item i answers the pointer: left and top inside, right and bottom
// outside. A text-window item leaves out its left edge and takes in the
// pixel past its right one.
struct ItemArea {
  int64_t left, top, right, bottom;
  bool Holds(int64_t x, int64_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

ItemArea AreaOfItem(const Engine& e, const ChoiceList& list, int32_t i) {
  if (list.menu) return {list.menu_left, MenuItemTop(e, list, i), list.menu_right, MenuItemTop(e, list, i + 1)};
  const TextWindow& w = e.text.window;
  const int64_t left = w.text_x + int64_t{list.start_column} * w.pitch_x;
  const int64_t right = w.text_x + (int64_t{list.start_column} + list.max_width) * w.pitch_x;
  const int64_t top = w.text_y + int64_t{list.row_start[static_cast<size_t>(i)]} * w.pitch_y;
  const int64_t bottom = w.text_y + int64_t{list.row_start[static_cast<size_t>(i) + 1]} * w.pitch_y;
  return {left + 1, top, right + 1, bottom};
}

// The item under (x, y), the last one matching; -1 for none.
int32_t HitItem(const Engine& e, const ChoiceList& list, int32_t x, int32_t y) {
  int32_t hit = -1;
  for (int32_t i = 0; i < list.count; ++i)
    if (AreaOfItem(e, list, i).Holds(x, y)) hit = i;
  return hit;
}

// Whether the pointer can rest on item i somewhere in the window: the
// arrows go only where the mouse could, so a key picks nothing a click
// could not. Items never share a pixel (each takes rows of its own), so
// none hides another.
bool Pointable(const Engine& e, const ChoiceList& list, int32_t i) {
  const ItemArea a = AreaOfItem(e, list, i);
  return std::max<int64_t>(a.left, 0) < std::min<int64_t>(a.right, kScreenWidth) &&
         std::max<int64_t>(a.top, 0) < std::min<int64_t>(a.bottom, kScreenHeight);
}

void PlayVoice(Engine& e, const ChoiceList& list, size_t text_voice, size_t menu_voice) {
  velq::PlayVoice(e, list.menu ? e.sound.menu_select_voice[menu_voice] : e.sound.select_voice[text_voice]);
}

// Puts the screen under the list: the page with its window (text-window
// layout) or the tinted screen with the window area shown (system menus).
void PrepareScreen(Engine& e, bool menu) {
  TextState& t = e.text;
  if (!menu) {
    t.text_in_composition = true;
    const bool shown = t.text_window_shown != 0;
    ComposeScreen(e);
    if (shown)
      RunEffect(e, 1, 0, "", nullptr);
    else
      RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, nullptr);
    return;
  }
  t.text_in_composition = false;
  ComposeScreen(e);
  TintScreen(e);
  // The window rectangle and the pixel beyond its right and bottom edges.
  const PixelRect area =
      PixelRect::FromInclusive(t.window.left, t.window.top, PixelRect::Saturate(int64_t{t.window.right} + 1),
                               PixelRect::Saturate(int64_t{t.window.bottom} + 1));
  RunEffect(e, 1, 0, "", &area);
  t.text_in_composition = true;
}

// Draws every item in the normal colour and records where each one lies.
void LayOutItems(Engine& e, ChoiceList& list, int32_t start_row) {
  size_t max_length = 0;
  for (int32_t i = 0; i < list.count; ++i) max_length = std::max(max_length, list.labels[i].size());
  const int64_t half = int64_t{e.text.menu.pitch_x} * static_cast<int64_t>(max_length) / 4;
  list.menu_left = Clamped(320 - half);
  list.menu_right = Clamped(320 + half);
  list.row_start.assign(static_cast<size_t>(list.count) + 1, 0);
  int32_t row = start_row;
  for (int32_t i = 0; i < list.count; ++i) {
    list.row_start[static_cast<size_t>(i)] = row;
    int32_t column = list.start_column;
    if (list.menu) {
      column = -list.menu_left;
      int32_t top = -MenuItemTop(e, list, i);
      DrawChoiceItem(e, list.labels[i], column, top, list.normal);
      continue;
    }
    list.max_width = std::max(list.max_width, DrawChoiceItem(e, list.labels[i], column, row, list.normal));
  }
  list.row_start[static_cast<size_t>(list.count)] = row;
}

void TraceChoices(Engine& e, const ChoiceList& list) {
  std::string line;
  for (int32_t i = 0; i < list.count; ++i) {
    if (i) line += " | ";
    line += list.labels[i];
  }
  e.platform.Trace("choice", line);
  if (TextOut* out = e.platform.LineOutput()) {
    HandOutPendingLine(e);
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.count; ++i) items.push_back(PlainTextOfChoice(list.labels[i]));
    out->ChoicesShown(items);
  }
}

// The middle of item i's hit area.
WindowPoint ItemMiddle(const Engine& e, const ChoiceList& list, int32_t i) {
  if (list.menu)
    return WindowPoint{Clamped((int64_t{list.menu_left} + list.menu_right) / 2),
                       Clamped((int64_t{MenuItemTop(e, list, i)} + MenuItemTop(e, list, i + 1)) / 2)};
  const TextWindow& w = e.text.window;
  const int64_t left = w.text_x + int64_t{list.start_column} * w.pitch_x;
  const int64_t right = left + int64_t{list.max_width} * w.pitch_x;
  const int64_t top = w.text_y + int64_t{list.row_start[static_cast<size_t>(i)]} * w.pitch_y;
  const int64_t bottom = w.text_y + int64_t{list.row_start[static_cast<size_t>(i) + 1]} * w.pitch_y;
  return WindowPoint{Clamped((left + right + 1) / 2), Clamped((top + bottom) / 2)};
}

// Where a scripted advance clicks: on the item under the pointer, else on
// the first item, the choice an author means by "go on".
WindowPoint AdvanceTarget(const Engine& e, const ChoiceList& list) {
  const WindowPoint pointer = PointerPoint(e);
  if (list.count == 0 || HitItem(e, list, pointer.x, pointer.y) >= 0) return pointer;
  return ItemMiddle(e, list, 0);
}

constexpr int32_t kStillChoosing = -2;

// Moves the highlight to `to` (-1: none), as the pointer moving onto it
// does: the mouse-over sound for a new item, the old one back in the
// normal colour, the new one in the highlighted colour.
void MoveHighlight(Engine& e, const ChoiceList& list, int32_t to, int32_t& highlighted) {
  if (to == highlighted) return;
  if (to >= 0) PlayVoice(e, list, 1, kMenuVoiceOver);
  if (highlighted >= 0) DrawItem(e, list, highlighted, list.normal);
  if (to >= 0) DrawItem(e, list, to, list.highlight);
  highlighted = to;
}

// One dispatched message's effect on the list: a new index, -1, or
// kStillChoosing.
int32_t HandleChoiceMessage(Engine& e, const ChoiceList& list, int32_t& highlighted) {
  ShellState& s = e.shell;
  if (s.last_message == MessageKind::kMouseMove)
    MoveHighlight(e, list, HitItem(e, list, s.mouse_x, s.mouse_y), highlighted);
  if (const std::optional<Control> arrow = TakeArrow(e)) {
    const auto pointable = [&](int32_t i) { return Pointable(e, list, i); };
    MoveHighlight(e, list, StepHighlight(highlighted, list.count, *arrow, pointable), highlighted);
  }
  if (TakeLeftClick(e)) {
    if (highlighted >= 0) {
      PlayVoice(e, list, 2, kMenuVoiceDecide);
      DrawItem(e, list, highlighted, list.normal);
      return highlighted;
    }
  }
  // Not in the menus' own lists: only a choice of the script has a page.
  if (!list.menu && ReloadIfRequested(e)) return -1;
  if (TakeRightClick(e)) {
    if (list.menu) velq::PlayVoice(e, e.sound.menu_select_voice[kMenuVoiceCancel]);
    if (highlighted >= 0) DrawItem(e, list, highlighted, list.normal);
    highlighted = -1;
    if (list.menu) return -1;
    SystemMenu(e, -1);
    if (e.text.reset_requested || e.text.game_loaded) return -1;
  }
  // The player's shortcuts into the right-click menu's screens.
  if (const int32_t shortcut = list.menu ? kNoShortcut : TakeSystemShortcut(e); shortcut != kNoShortcut) {
    if (highlighted >= 0) DrawItem(e, list, highlighted, list.normal);
    highlighted = -1;
    RunSystemShortcut(e, shortcut);
  }
  return kStillChoosing;
}

}  // namespace

int32_t ChooseItem(Engine& e, int32_t count, int32_t column, int32_t row, const std::string_view* labels) {
  ChoiceList list;
  list.count = std::max(count, 0);
  list.labels = labels;
  list.menu = MenuLayout(e);
  list.start_column = column;
  PlayVoice(e, list, 0, kMenuVoiceOpen);
  list.highlight = list.menu ? e.text.menu.highlight_color : e.text.select_highlight_color;
  list.normal = list.menu ? e.text.menu.normal_color : e.text.select_normal_color;
  e.shell.skip_to_choice = false;
  EnsureScreenSurfaces(e);
  EnsureTextSurfaces(e);
  PrepareScreen(e, list.menu);
  LayOutItems(e, list, row);
  TraceChoices(e, list);
  DiscardEarlierInput(e);
  // Each dispatched message may move the highlight or decide; pictures
  // keep moving under a list in the text window.
  int32_t highlighted = -1;
  int32_t result = kStillChoosing;
  WaitRules rules;
  rules.animate = !list.menu;
  rules.player_wait = PlayerWaitKind::kChoice;
  rules.advance_point = [&]() -> std::optional<WindowPoint> { return AdvanceTarget(e, list); };
  rules.items = [&] {
    std::vector<PlayerWaitItem> items;
    for (int32_t i = 0; i < list.count; ++i) items.push_back({ItemMiddle(e, list, i), i});
    return items;
  };
  rules.ends = [&](bool handled) {
    if (handled) result = HandleChoiceMessage(e, list, highlighted);
    return result != kStillChoosing;
  };
  RunWait(e, rules);
  return result;
}

// ---------------------------------------------------------------------------
// The commands.

namespace {

// The choice list of select and selgosub (with targets) or selnum
// (without): pairs separated by commas, continuing over line ends. Empty
// labels are read but not entered. Returns the number of entries.
int32_t ReadChoices(Engine& e, bool with_targets) {
  TextState& t = e.text;
  int32_t count = 0;
  ReadBuffer buffer;
  for (bool first = true;; first = false) {
    if (!first) ExpectComma(e);
    SkipBlanksAndNewlines(e);
    const std::string_view label = ReadString(e, buffer);
    const bool entered = !label.empty();
    if (entered && count >= kChoiceCapacity) FatalError(e, Sjis(kErrorTitle), Sjis("選択肢が多すぎます（50個まで）。"));
    if (entered) t.choices[static_cast<size_t>(count)].label.assign(label);
    if (with_targets) {
      ExpectComma(e);
      const std::string_view target = ReadLabel(e, buffer);
      if (entered) t.choices[static_cast<size_t>(count)].target.assign(target);
    }
    if (entered) ++count;
    SkipBlanksAndNewlines(e);
    if (ByteAtPos(e) != ',') return count;
  }
}

int32_t RunChoice(Engine& e, int32_t count) {
  // Nothing could ever be chosen: the game would wait for good.
  if (count == 0) FatalError(e, Sjis(kErrorTitle), Sjis("選択肢がひとつもありません。"));
  std::array<std::string_view, kChoiceCapacity> labels;
  for (int32_t i = 0; i < count; ++i) labels[static_cast<size_t>(i)] = e.text.choices[static_cast<size_t>(i)].label;
  return ChooseItem(e, count, e.text.cursor.column, e.text.cursor.row, labels.data());
}

// False when a reset or a load took the choice's place.
bool ChoiceWasMade(Engine& e) {
  if (e.text.reset_requested) {
    Reset(e);
    return false;
  }
  if (e.text.game_loaded) {
    e.text.game_loaded = false;
    return false;
  }
  return true;
}

void ClearPageAfterChoice(Engine& e) {
  ClearTextPage(e);
  AppendHistoryPageMark(e);
}

void SelectAndJump(Engine& e, bool push_return) {
  const int32_t count = ReadChoices(e, true);
  const int32_t chosen = RunChoice(e, count);
  if (!ChoiceWasMade(e)) return;
  if (push_return) PushReturnPosition(e, e.core.script.pos);
  ClearPageAfterChoice(e);
  JumpToLabel(e, e.text.choices[static_cast<size_t>(chosen)].target);
}

uint32_t ReadSelectColor(Engine& e) {
  if (ByteAtPos(e) != '#') FatalError(e, Sjis(kErrorTitle), Sjis("selectcolorのパラメータが違います。"));
  const uint32_t color = ReadColor(e, e.core.script.pos + 1);
  e.core.script.pos += 7;
  return color;
}

}  // namespace

void cmd_select(Engine& e) {
  SelectAndJump(e, false);
}

void cmd_selgosub(Engine& e) {
  SelectAndJump(e, true);
}

void cmd_selnum(Engine& e) {
  const int32_t variable = ReadVariableTarget(e, '%', "selnumの第一引数は数値変数です。");
  ExpectComma(e);
  const int32_t count = ReadChoices(e, false);
  const int32_t chosen = RunChoice(e, count);
  // A game loaded in the middle of the choice keeps its page and history
  // as they were saved: no page mark of this choice goes into them.
  if (!e.text.game_loaded) ClearPageAfterChoice(e);
  if (!ChoiceWasMade(e)) return;
  e.core.vars.num[static_cast<size_t>(variable)] = chosen;
  ClampAllVariables(e);
}

void cmd_selectcolor(Engine& e) {
  SkipBlanks(e);
  e.text.select_highlight_color = ReadSelectColor(e);
  if (ByteAtPos(e) != ',') FatalError(e, Sjis(kErrorTitle), Sjis("selectcolorのパラメータが違います。"));
  ++e.core.script.pos;
  e.text.select_normal_color = ReadSelectColor(e);
}

}  // namespace velq
