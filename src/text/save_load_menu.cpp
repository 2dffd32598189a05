// The save and load slot lists and the yes/no confirmation. Both are drawn
// with the choice items' centred layout over the tinted screen. The mouse
// or the arrow keys highlight an item; a left button release, or Space or
// Enter, takes the highlighted one. With nothing highlighted Space and
// Enter do nothing here.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/wait.h"
#include "persist/persist.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/system_menu.h"
#include "text/text.h"

namespace velq {
namespace {

// The sounds of menuselectvoice by role.
enum MenuVoice : size_t { kOpen = 0, kCancel = 1, kOver = 2, kDecide = 3, kRefuse = 4, kYes = 5, kNo = 6 };
constexpr int32_t kMaxSlots = 20;

void Voice(Engine& e, MenuVoice which) {
  PlayVoice(e, e.sound.menu_select_voice[which]);
}

uint32_t TextColor(const Engine& e) {
  const TextState& t = e.text;
  return (uint32_t{t.color_red} << 16) | (uint32_t{t.color_green} << 8) | t.color_blue;
}

// A pixel coordinate of the centred layout, held where a pixel position
// can be given (1 and up) and far from the int limits.
int32_t Pixel(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 1, 1 << 20));
}

// Half the width of a label of `bytes` bytes: two bytes make one cell.
int64_t HalfWidth(const Engine& e, size_t bytes) {
  return static_cast<int64_t>(bytes) * e.text.menu.pitch_x / 4;
}

void DrawAt(Engine& e, std::string_view label, int32_t x, int32_t y, uint32_t color) {
  int32_t column = -x, row = -y;
  DrawChoiceItem(e, label, column, row, color);
}

// "１".."２０" and the like: ASCII digits and blanks made full-width.
std::string FullWidth(std::string_view ascii) {
  std::string utf8;
  for (char c : ascii) {
    if (c >= '0' && c <= '9')
      utf8 += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));  // U+FF10..U+FF19
    else if (c == ' ')
      utf8 += "\xE3\x80\x80";  // U+3000
    else
      utf8 += c;
  }
  return utf8;
}

struct SlotList {
  int32_t slots = 0;
  std::vector<std::string> labels;
  std::vector<bool> has_data;
  int32_t left = 0, right = 0, top = 0;
  uint32_t normal = 0, empty = 0, highlight = 0;
  uint32_t OwnColor(int32_t i) const { return has_data[static_cast<size_t>(i)] ? normal : empty; }
};

int32_t SlotTop(const Engine& e, const SlotList& list, int32_t i) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{list.top} + int64_t{i} * e.text.menu.pitch_y, 1, 1 << 20));
}

void DrawSlot(Engine& e, const SlotList& list, int32_t i, uint32_t color) {
  DrawAt(e, list.labels[static_cast<size_t>(i)], list.left, SlotTop(e, list, i), color);
}

// Whether the pointer can rest on slot i somewhere in the window (its
// rows on the screen, and the list's columns): the arrows go only where
// the mouse could.
bool PointableSlot(const Engine& e, const SlotList& list, int32_t i) {
  const int64_t top = list.top + int64_t{i} * e.text.menu.pitch_y;
  return list.left < kScreenWidth && list.left <= list.right &&
         std::max<int64_t>(top, 0) < std::min<int64_t>(top + e.text.menu.pitch_y, kScreenHeight);
}

int32_t HitSlot(const Engine& e, const SlotList& list, int32_t x, int32_t y) {
  if (x < list.left || x > list.right) return -1;
  const int64_t pitch = e.text.menu.pitch_y;
  for (int32_t i = 0; i < list.slots; ++i) {
    const int64_t top = list.top + i * pitch;
    if (top <= y && y < top + pitch) return i;
  }
  return -1;
}

SlotList BuildSlotList(Engine& e) {
  SlotList list;
  list.slots = std::clamp(e.persist.save_slot_count, 0, kMaxSlots);
  for (int32_t i = 0; i < list.slots; ++i) {
    const std::optional<LocalFileTime> when = SaveSlotTime(e, i + 1);
    list.labels.push_back(SlotLabel(e, i, list.slots, when));
    list.has_data.push_back(when.has_value());
  }
  const MenuLook& m = e.text.menu;
  const size_t len0 = list.labels.empty() ? 0 : list.labels[0].size();
  list.left = Pixel(320 - HalfWidth(e, len0));
  list.right = Pixel(320 + HalfWidth(e, len0));
  list.top = Pixel(240 - int64_t{list.slots / 2 - 1} * m.pitch_y);
  list.normal = m.normal_color;
  list.empty = m.empty_slot_color;
  list.highlight = m.highlight_color;
  return list;
}

constexpr int32_t kStillOpen = -2;

// Moves the highlight to `hit` (-1: none): the mouse-over sound for a new
// one, the old one back in its own colour. draw(i, on) draws item i.
template <typename Draw>
void MoveHighlight(Engine& e, int32_t hit, int32_t& highlighted, Draw draw) {
  if (hit == highlighted || (hit < 0 && highlighted < 0)) return;
  if (hit >= 0) Voice(e, kOver);
  if (highlighted >= 0) draw(highlighted, false);
  if (hit >= 0) draw(hit, true);
  highlighted = hit;
}

// A right button release cancels the screen.
bool Cancelled(Engine& e) {
  if (e.shell.last_message != MessageKind::kRButtonUp) return false;
  TakeRightClick(e);
  Voice(e, kCancel);
  return true;
}

// A left button release, or Space or Enter while an item is highlighted;
// false when there was neither. Space and Enter with nothing highlighted
// are taken too, so that they leave no click behind for the game once the
// screen closes.
bool Released(Engine& e, int32_t highlighted) {
  const MessageKind kind = e.shell.last_message;
  if (kind == MessageKind::kChar) return TakeLeftClick(e) && highlighted >= 0;
  if (kind != MessageKind::kLButtonUp) return false;
  TakeLeftClick(e);
  return true;
}

// An arrow moves the highlight through items shown one after the other,
// as the pointer moving onto the next one would.
template <typename Pointable, typename Draw>
void FollowArrow(Engine& e, int32_t count, int32_t& highlighted, Pointable pointable, Draw draw) {
  if (const std::optional<Control> arrow = TakeArrow(e))
    MoveHighlight(e, StepHighlight(highlighted, count, *arrow, pointable), highlighted, draw);
}

int32_t HandleSlotMessage(Engine& e, const SlotList& list, int32_t mode, int32_t& highlighted) {
  ShellState& s = e.shell;
  auto draw = [&](int32_t i, bool on) { DrawSlot(e, list, i, on ? list.highlight : list.OwnColor(i)); };
  if (s.last_message == MessageKind::kMouseMove)
    MoveHighlight(e, HitSlot(e, list, s.mouse_x, s.mouse_y), highlighted, draw);
  auto pointable = [&](int32_t i) { return PointableSlot(e, list, i); };
  FollowArrow(e, list.slots, highlighted, pointable, draw);
  if (Cancelled(e)) return -1;
  if (!Released(e, highlighted) || highlighted < 0) return kStillOpen;
  if (mode == 0 && !list.has_data[static_cast<size_t>(highlighted)]) {
    Voice(e, kRefuse);
    return kStillOpen;
  }
  Voice(e, kDecide);
  draw(highlighted, false);
  return highlighted;
}

// Waits for messages without animating; `handle` sees each dispatched one.
template <typename Handle>
int32_t RunMenuLoop(Engine& e, Handle handle) {
  int32_t result = kStillOpen;
  WaitRules rules;
  rules.animate = false;
  rules.ends = [&](bool handled) {
    if (handled) result = handle();
    return result != kStillOpen;
  };
  RunWait(e, rules);
  return result;
}

}  // namespace

std::string SlotDate(const LocalFileTime& when) {
  // "%2d月%2d日%2d時%02d分": two-digit fields, blank- or zero-filled.
  auto field = [](int v, char fill) {
    std::string digits = std::to_string(v);
    return digits.size() < 2 ? std::string(1, fill) + digits : digits;
  };
  return Sjis(FullWidth(field(when.month, ' ') + "月" + field(when.day, ' ') + "日" + field(when.hour, ' ') + "時" +
                        field(when.minute, '0') + "分"));
}

std::string SlotLabel(const Engine& e, int32_t index, int32_t slots, const std::optional<LocalFileTime>& when) {
  std::string label = e.text.save_names.slot_word;
  if (slots >= 10 && index < 9) label += Sjis("　");
  label += Sjis(FullWidth(std::to_string(index + 1)));
  label += Sjis("　");
  label += when ? SlotDate(*when) : Sjis("－－－－－－－－－－－－");
  return label;
}

int32_t SaveLoadMenu(Engine& e, int32_t mode, std::string& slot_name) {
  Voice(e, kOpen);
  const SlotList list = BuildSlotList(e);
  const std::string& caption = mode == 1 ? e.text.save_names.save_caption : e.text.save_names.load_caption;
  const int64_t pitch_y = e.text.menu.pitch_y;
  DrawAt(e, caption, Pixel(320 - HalfWidth(e, caption.size())), Pixel(240 - (list.slots / 2 + 1) * pitch_y),
         TextColor(e));
  for (int32_t i = 0; i < list.slots; ++i) DrawSlot(e, list, i, list.OwnColor(i));
  e.platform.Trace("menu", mode == 1 ? "save" : "load");
  TakeArrow(e);  // pressed before the list was shown: not meant for it
  int32_t highlighted = -1;
  const int32_t chosen = RunMenuLoop(e, [&] { return HandleSlotMessage(e, list, mode, highlighted); });
  if (chosen >= 0) {
    const std::string& word = e.text.save_names.slot_word;
    slot_name = list.labels[static_cast<size_t>(chosen)].substr(0, word.size() + (list.slots >= 10 ? 4 : 2));
  }
  return chosen;
}

int32_t ConfirmDialog(Engine& e, std::string_view message) {
  TextState& t = e.text;
  t.text_in_composition = true;
  t.text_window_shown = true;
  Voice(e, kOpen);
  const MenuLook& m = t.menu;
  DrawAt(e, message, Pixel(320 - HalfWidth(e, message.size())), Pixel(240 - int64_t{m.pitch_y}), TextColor(e));
  const std::string answers[2] = {Sjis("いいえ"), Sjis("はい　")};
  const int32_t x[2] = {Pixel(320 + 2 * int64_t{m.pitch_x}), Pixel(320 - 4 * int64_t{m.pitch_x})};
  const int32_t y = Pixel(240 + int64_t{m.pitch_y});
  for (int i : {1, 0}) DrawAt(e, answers[i], x[i], y, m.normal_color);
  e.platform.Trace("menu", std::string("confirm ") + std::string(message));
  TakeArrow(e);  // pressed before the question was shown: not meant for it
  int32_t highlighted = -1;
  ShellState& s = e.shell;
  auto hit_answer = [&]() {
    for (int i : {1, 0})
      if (y <= s.mouse_y && s.mouse_y < int64_t{y} + m.pitch_y && x[i] <= s.mouse_x &&
          s.mouse_x < x[i] + 3 * int64_t{m.pitch_x})
        return i;
    return -1;
  };
  auto draw = [&](int32_t i, bool on) { DrawAt(e, answers[i], x[i], y, on ? m.highlight_color : m.normal_color); };
  // The arrows go through the answers as they stand, left to right, either
  // axis moving between the two.
  const int32_t order[2] = {1, 0};
  // Both answers start on the screen's near side (x and y are 1 or more).
  auto pointable = [&](int32_t at) {
    return m.pitch_x > 0 && m.pitch_y > 0 && x[order[at]] < kScreenWidth && y < kScreenHeight;
  };
  auto draw_at = [&](int32_t at, bool on) { draw(order[at], on); };
  return RunMenuLoop(e, [&]() -> int32_t {
    if (s.last_message == MessageKind::kMouseMove) MoveHighlight(e, hit_answer(), highlighted, draw);
    int32_t at = highlighted < 0 ? -1 : highlighted == order[0] ? 0 : 1;
    FollowArrow(e, 2, at, pointable, draw_at);
    highlighted = at < 0 ? -1 : order[at];
    if (Cancelled(e)) return -1;
    if (!Released(e, highlighted) || highlighted < 0) return kStillOpen;
    Voice(e, highlighted == 1 ? kYes : kNo);
    draw(highlighted, false);
    return highlighted;
  });
}

namespace {

// Slot list, then the confirmation, until a slot is confirmed (its 0-based
// index) or the list is cancelled (-1). No returns to the list.
int32_t ChooseConfirmedSlot(Engine& e, int32_t mode, const char* question) {
  for (;;) {
    StartMenuScreen(e);
    std::string name;
    const int32_t slot = SaveLoadMenu(e, mode, name);
    if (slot < 0) return -1;
    StartMenuScreen(e);
    if (ConfirmDialog(e, FormatMessage(Sjis(question), name)) == 1) return slot;
  }
}

}  // namespace

void SaveFlow(Engine& e) {
  const int32_t slot = ChooseConfirmedSlot(e, 1, "%sにセーブします。よろしいですか？");
  if (slot >= 0) SaveGame(e, slot + 1);
}

bool LoadFlow(Engine& e) {
  const int32_t slot = ChooseConfirmedSlot(e, 0, "%sをロードします。よろしいですか？");
  if (slot < 0 || !LoadGame(e, slot + 1)) return false;
  e.text.game_loaded = true;
  return true;
}

}  // namespace velq
