// The lookback: the last ten completed pages of the text history, shown one
// at a time inside the text window in the lookback colour, with arrow
// buttons to page back and forth (and the player's page keys and wheel);
// and its commands.
#include <algorithm>
#include <array>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/glyph_cell.h"
#include "text/lookback_arrows.h"
#include "text/system_menu.h"
#include "text/text.h"
#include "text/text_display_internal.h"

namespace velq {
namespace {

constexpr char kLineMark = 0x0A;
constexpr char kPageMark = 0x5C;
constexpr size_t kRefusalVoice = 4;
// The values index lookback.buttons, so the default file names and the parameters of
// cmd_lookbackbutton must keep this order.
enum Button : size_t { kUpOn = 0, kUpOff = 1, kDownOn = 2, kDownOff = 3 };

// The byte after the character at i: a lead byte takes its partner along,
// so a second byte 0x5C is never a page mark.
size_t NextChar(std::string_view bytes, size_t i) {
  return i + (IsSjisLead(static_cast<unsigned char>(bytes[i])) ? 2 : 1);
}

struct Viewer {
  // Counts from 0, the first page in the history bytes; the viewer opens on pages - 1.
  int32_t page = 0;
  int32_t pages = 0;
  int32_t hover = 0;  // -1 up, 1 down, 0 none
  int32_t width = 0, height = 0;
  int32_t up_x = 0, up_y = 0, down_x = 0, down_y = 0;
  // The screen below each button, taken before any button is drawn, so that a change of hover can
  // wipe the old picture.
  SavedArea under_up, under_down;
};

PixelRect ClampedWindow(const Engine& e) {
  const TextWindow& w = e.text.window;
  return PixelRect{std::clamp(w.left, 0, kScreenWidth - 1), std::clamp(w.top, 0, kScreenHeight - 1),
                   std::clamp(w.right, 0, kScreenWidth - 1), std::clamp(w.bottom, 0, kScreenHeight - 1)};
}

void RunWindowEffect(Engine& e, const PixelRect* area) {
  const TextState& t = e.text;
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, area);
}

// The window background over the recomposed picture, then the page's text
// straight onto the screen; the page's own layer is left alone.
void ShowPage(Engine& e, const std::string& text, bool first) {
  TextState& t = e.text;
  const PixelRect c = ClampedWindow(e);  // right and bottom inside
  if (first) PrepareTextWindowForPicture(e);
  // Stays off while the viewer is open; LookbackViewer sets it again before its last
  // ComposeScreen.
  t.text_in_composition = false;
  ComposeScreen(e);
  DrawWindowBackground(e, PixelRect::FromInclusive(c.left, c.top, c.right, c.bottom), e.graphics.screen);
  // The right and bottom of c are inside the window but those of PixelRect are not, so + 2 covers
  // the edge and one pixel beyond it, cut to the screen.
  const PixelRect shown = Intersect(PixelRect{c.left, c.top, c.right + 2, c.bottom + 2}, kScreenRect);
  if (first)
    RunWindowEffect(e, &shown);
  else
    RunEffect(e, 1, 0, "", &shown);
  const TextWindow& w = t.window;
  CellLook look = TextWindowLook(e);
  look.red = t.lookback.red;
  look.green = t.lookback.green;
  look.blue = t.lookback.blue;
  look.display_only = true;
  // No cell is larger than the screen, so the sums below stay in range.
  look.char_width = std::clamp(look.char_width, 0, kScreenWidth);
  look.char_height = std::clamp(look.char_height, 0, kScreenHeight);
  // 64 bits keep a long page with a large pitch from overflowing while the position is advanced.
  int64_t x = w.text_x, y = w.text_y;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kLineMark) {
      x = w.text_x;
      y += w.pitch_y;
      ++i;
      continue;
    }
    // Cells are two bytes each, so a single byte left at the end cannot form one and ends the
    // page.
    if (i + 1 >= text.size()) break;
    const char cell[2] = {text[i], text[i + 1]};
    i += 2;
    // A position held at this limit is far off the screen, where the clip drops the whole cell,
    // and x plus the cell width still fits an int.
    const int cx = static_cast<int>(std::clamp<int64_t>(x, -(1 << 20), 1 << 20));
    const int cy = static_cast<int>(std::clamp<int64_t>(y, -(1 << 20), 1 << 20));
    RenderGlyphCell(e, cell, look);
    BlendGlyphCell(e, cx, cy, look, kScreenRect);
    // One pixel wider than the cell, for the shadow column BlendGlyphCell may darken.
    const PixelRect cell_area = Intersect(PixelRect::At(cx, cy, look.char_width + 1, look.char_height), kScreenRect);
    if (!cell_area.Empty()) CopyDisplayToWindow(e, cell_area);
    x += w.pitch_x;
  }
}

// A picture the game gave, else the built-in arrow in the lookback colour.
void DrawButton(Engine& e, const Viewer& v, Button image, int32_t x, int32_t y) {
  const LookbackLook& l = e.text.lookback;
  const Surface& s = l.buttons[image];
  if (s.HasImage()) {
    DrawSurface(s, e.graphics.display, PixelRect::At(x, y, s.CellWidth(), s.height), x, y);
    return;
  }
  const uint32_t rgb = uint32_t{l.red} << 16 | uint32_t{l.green} << 8 | l.blue;
  DrawBuiltinArrow(e.graphics.display, x, y, v.width, v.height, image == kUpOn || image == kUpOff,
                   image == kUpOn || image == kDownOn, rgb);
}

void DrawButtons(Engine& e, Viewer& v) {
  if (v.page > 0) DrawButton(e, v, v.hover == -1 ? kUpOn : kUpOff, v.up_x, v.up_y);
  if (v.page < v.pages - 1) DrawButton(e, v, v.hover == 1 ? kDownOn : kDownOff, v.down_x, v.down_y);
  PresentArea(e, v.under_up);
  PresentArea(e, v.under_down);
}

// The arrows' size is the up-highlighted picture's, or the built-in one's
// when the game has none.
void PlaceButtons(Engine& e, Viewer& v) {
  const TextWindow& w = e.text.window;
  const Surface& up = e.text.lookback.buttons[kUpOn];
  v.width = up.HasImage() ? up.CellWidth() : kBuiltinArrowWidth;
  v.height = up.HasImage() ? up.height : kBuiltinArrowHeight;
  v.up_x = v.down_x = PixelRect::Saturate(int64_t{w.right} - v.width);
  v.up_y = w.top;
  v.down_y = PixelRect::Saturate(int64_t{w.bottom} - v.height);
  v.under_up = SaveArea(e.graphics.display, PixelRect::At(v.up_x, v.up_y, v.width, v.height));
  v.under_down = SaveArea(e.graphics.display, PixelRect::At(v.down_x, v.down_y, v.width, v.height));
  if (v.hover == 1 && v.page == v.pages - 1) v.hover = 0;
  if (v.hover == -1 && v.page == 0) v.hover = 0;
  DrawButtons(e, v);
}

// Only the height of the pointer counts, and the zones come from the window, so paging works
// without button pictures as well. With top 100 and bottom 400, y below 200 pages up, y above 300
// pages down, and the band between does nothing.
int32_t HoverAt(const Engine& e, const Viewer& v, int32_t y) {
  const TextWindow& w = e.text.window;
  const int64_t top = w.top, bottom = w.bottom;
  int32_t hover = 0;
  if (v.page > 0 && y < (bottom + 2 * top) / 3) hover = -1;
  if (v.page < v.pages - 1 && y > (top + 2 * bottom) / 3) hover = 1;
  if (y < top || y > bottom) hover = 0;
  return hover;
}

enum class Step { kStay, kTurn, kLeave };

// Page Up and the wheel up page back, stopping at the oldest; Page Down
// and the wheel down page forward, and past the newest page close the
// viewer. The wheel's click of a click wait goes with them.
Step PageByControls(Engine& e, Viewer& v) {
  const bool back = TakeLookbackBack(e), forward = TakeLookbackForward(e);
  TakeWheelClick(e);
  const int32_t to = v.page + (forward ? 1 : 0) - (back ? 1 : 0);
  if (to == v.page || to < 0) return Step::kStay;
  if (to >= v.pages) return Step::kLeave;
  v.page = to;
  PlayVoice(e, e.sound.lookback_voice[0]);
  return Step::kTurn;
}

Step HandleViewerRound(Engine& e, Viewer& v, bool handled) {
  ShellState& s = e.shell;
  if (handled && s.last_message == MessageKind::kMouseMove) {
    const int32_t hover = HoverAt(e, v, s.mouse_y);
    if (hover != v.hover) {
      v.hover = hover;
      RestoreArea(e, v.under_up);
      RestoreArea(e, v.under_down);
      DrawButtons(e, v);
    }
  }
  if (TakeLeftClick(e)) {
    if (v.hover != 0) {
      v.page += v.hover;
      PlayVoice(e, e.sound.lookback_voice[0]);
      return Step::kTurn;
    }
  }
  if (TakeRightClick(e)) return Step::kLeave;
  return PageByControls(e, v);
}

}  // namespace

std::string GetHistoryPage(const Engine& e, int32_t k) {
  const std::string_view bytes = e.text.history.bytes;
  size_t i = 0;
  for (int32_t marks = 0; marks < k && i < bytes.size(); i = NextChar(bytes, i))
    if (bytes[i] == kPageMark) ++marks;
  size_t end = i;
  while (end < bytes.size() && bytes[end] != kPageMark) end = NextChar(bytes, end);
  // NextChar can step one past the end when a lead byte comes last, hence the min.
  return std::string(bytes.substr(i, std::min(end, bytes.size()) - i));
}

int32_t LookbackViewer(Engine& e) {
  TextState& t = e.text;
  if (t.history.page_count <= 0) {
    PlayVoice(e, e.sound.menu_select_voice[kRefusalVoice]);
    return 0;
  }
  EnsureScreenSurfaces(e);
  EnsureTextSurfaces(e);
  // The key that opened it opened it; it pages from the next one on.
  DropControlRequests(e);
  Viewer v;
  v.pages = t.history.page_count;
  v.page = v.pages - 1;
  for (bool first = true;; first = false) {
    ShowPage(e, GetHistoryPage(e, v.page), first);
    e.platform.Trace("menu", "lookback " + std::to_string(v.page + 1) + "/" + std::to_string(v.pages));
    PlaceButtons(e, v);
    Step step = Step::kStay;
    WaitRules rules;
    rules.animate = false;
    rules.ends = [&](bool handled) {
      step = HandleViewerRound(e, v, handled);
      return step != Step::kStay;
    };
    RunWait(e, rules);
    if (step == Step::kLeave) break;
  }
  PrepareTextWindowForPicture(e);
  t.text_in_composition = true;
  ComposeScreen(e);
  RunWindowEffect(e, nullptr);
  return 1;
}

void LoadDefaultLookbackButtons(Engine& e) {
  LookbackLook& l = e.text.lookback;
  if (l.buttons_loaded) return;
  static constexpr std::array<const char*, 4> kNames = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  std::string title, message;
  for (size_t i = 0; i < kNames.size(); ++i) {
    // Asked for like every other picture, so the file log has it whether
    // or not the game ships it.
    LogTaggedImageName(e, kNames[i]);
    if (!TryLoadTaggedImage(e, l.buttons[i], kNames[i], &title, &message)) l.buttons[i].Release();
  }
}

void cmd_lookbackbutton(Engine& e) {
  LookbackLook& l = e.text.lookback;
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    if (i) ExpectComma(e);
    LoadTaggedImage(e, l.buttons[i], ReadStringValue(e));
  }
  // Set only after all the pictures are read, from when the defaults no longer replace them.
  l.buttons_loaded = true;
}

void cmd_lookbackcolor(Engine& e) {
  SkipBlanks(e);
  if (ByteAtPos(e) != '#') FatalError(e, Sjis(kErrorTitle), Sjis("lookbackcolorのパラメータは#rrggbbの色指定です。"));
  const uint32_t color = ReadColorAtPos(e);
  // The colour is packed as 0xRRGGBB: #FF8000 gives red 255, green 128 and blue 0. ShowPage reads
  // it for each page it draws.
  e.text.lookback.red = static_cast<uint8_t>(color >> 16);
  e.text.lookback.green = static_cast<uint8_t>(color >> 8);
  e.text.lookback.blue = static_cast<uint8_t>(color);
}

void cmd_lookbackflush(Engine& e) {
  ClearHistory(e);
}

}  // namespace velq
