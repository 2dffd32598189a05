// The background and the three standing pictures: bg, ld, cl, tal, print.
#include <algorithm>

#include "core/commands.h"
#include "core/fatal.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// The x centres for l, c and r, at the quarters of a 640-pixel screen.
constexpr int kStandingCentreX[3] = {160, 320, 480};

// The standing picture a position letter names (l, c, r in any case), or -1.
int StandingIndex(char letter) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, so 'L' (0x4C) becomes 'l'
  // (0x6C).
  switch (letter | 0x20) {
    case 'l':
      return 0;
    case 'c':
      return 1;
    case 'r':
      return 2;
    default:
      return -1;
  }
}

char ReadPositionLetter(Engine& e) {
  SkipBlanks(e);
  const char c = ByteAtPos(e);
  // The end of the text or line is not consumed, so the readers that follow still see it.
  if (c != '\0' && c != '\n') ++e.core.script.pos;
  return c;
}

void AddStandingArea(Engine& e, int i) {
  const StandingPicture& p = e.graphics.pictures.standing[i];
  AddPictureArea(e, e.graphics.standing_surfaces[i], p.x, p.y);
}

// The area is added first, while the surface still has its picture to measure.
void ClearStanding(Engine& e, int i) {
  AddStandingArea(e, i);
  e.graphics.standing_surfaces[i].Release();
  e.graphics.pictures.standing[i].name.clear();
}

// A fresh 24-bit background of the screen's size, or of the background
// offset's size when one is set (held to sizes a Surface can have).
void RecreateBackground(Engine& e) {
  const PictureState& p = e.graphics.pictures;
  int w = kScreenWidth, h = kScreenHeight;
  // An x offset of -1 means that no background offset is set.
  if (p.bg_offset_x != -1) w = std::clamp(p.bg_offset_width, 1, 4096), h = std::clamp(p.bg_offset_height, 1, 4096);
  e.graphics.background.Create(w, h, 24);
}

}  // namespace

// Cropped around its centre when larger than the screen.
void CentreBackground(Engine& e) {
  Surface& bg = e.graphics.background;
  Surface& work = e.graphics.work;
  const int cw = bg.CellWidth(), h = bg.height;
  // A single-cell 24-bit picture of exactly the screen's size needs no copy.
  if (cw == kScreenWidth && h == kScreenHeight && bg.bits_per_pixel == 24 && bg.cell_count == 1) return;
  work.Fill(kScreenRect, 0, 0, 0);
  // For an 800x600 picture left is -80 and top is -60, so the loops start at source pixel (80, 60)
  // and fill the whole screen. For 320x240 they are 160 and 120, and the black fill of `work`
  // remains as a border.
  const int left = 320 - cw / 2, top = 240 - h / 2;
  for (int y = std::max(0, -top); y < h && top + y < kScreenHeight; ++y) {
    uint8_t* row = work.Row(top + y);
    for (int x = std::max(0, -left); x < cw && left + x < kScreenWidth; ++x) bg.ColorAt(x, y, row + (left + x) * 3);
  }
  // The centred pixels must be complete in `work` before Create replaces those of `bg`. The mode
  // is carried across by hand. Whatever `work` held before is lost.
  const TransparencyMode mode = bg.mode;
  bg.Create(kScreenWidth, kScreenHeight, 24);
  bg.mode = mode;
  bg.CopyRect(0, 0, kScreenWidth, kScreenHeight, work, 0, 0);
}

namespace {

void LoadBackgroundPicture(Engine& e, const std::string& name) {
  auto& g = e.graphics;
  g.pictures.background_name = name;
  LoadTaggedImage(e, g.background, name);
  // Overrides any mode the tag or the transmode default gave: the background is copied opaquely,
  // starting from its first cell.
  g.background.mode = TransparencyMode::kCopy;
  g.background.current_cell = 0;
  CentreBackground(e);
}

void ReadBackground(Engine& e) {
  auto& g = e.graphics;
  SkipBlanks(e);
  if (ByteAtPos(e) == '"') return LoadBackgroundPicture(e, ReadStringValue(e));
  // Needed twice: the colour's text is copied from here, and a word that is neither black nor
  // white is read again from here as a string value.
  const uint32_t word_start = e.core.script.pos;
  if (ByteAtPos(e) == '#') {
    const uint32_t rgb = ReadColorAtPos(e);
    // Seven characters are the '#' and its six digits, so the name keeps the colour as the script
    // wrote it.
    g.pictures.background_name.assign(e.core.script.text.data() + word_start, 7);
    RecreateBackground(e);
    g.background.Fill(kScreenRect, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return;
  }
  ReadBuffer word;
  const std::string token(ReadToken(e, word));
  if (token == "black" || token == "white") {
    g.pictures.background_name = token;
    RecreateBackground(e);
    const uint8_t v = token == "white" ? 255 : 0;
    g.background.Fill(kScreenRect, v, v, v);
    return;
  }
  // Not a colour word: a string variable or alias names the picture.
  e.core.script.pos = word_start;
  LoadBackgroundPicture(e, ReadStringValue(e));
}

}  // namespace

// A new background also takes away the three standing pictures. Their areas need not be added one
// by one, because the whole screen is marked dirty before the effect runs.
void cmd_bg(Engine& e) {
  PrepareTextWindowForPicture(e);
  EnsureScreenSurfaces(e);
  ReadBackground(e);
  for (int i = 0; i < 3; ++i) {
    e.graphics.pictures.standing[i].name.clear();
    e.graphics.standing_surfaces[i].Release();
  }
  ExpectComma(e);
  e.graphics.dirty = kScreenRect;
  RunEffectParameter(e);
}

void cmd_ld(Engine& e) {
  PrepareTextWindowForPicture(e);
  const int i = StandingIndex(ReadPositionLetter(e));
  if (i >= 0) {
    auto& g = e.graphics;
    // The area is added for the old picture here and again for the new one below, so the effect
    // also repaints what the old picture uncovers.
    AddStandingArea(e, i);
    ExpectComma(e);
    StandingPicture& p = g.pictures.standing[i];
    p.name = ReadStringValue(e);
    Surface& s = g.standing_surfaces[i];
    LoadTaggedImage(e, s, p.name);
    // A picture 200 wide and 300 high at 'l', with the baseline at 480, gets x = 160 - 100 = 60
    // and y = 480 - 300 = 180. The subtraction for y is done in 64 bits so that it cannot overflow
    // before it is clamped.
    p.x = kStandingCentreX[i] - s.CellWidth() / 2;
    p.y = ClampPosition(int64_t{g.standing_baseline_y} - s.height);
    AddStandingArea(e, i);
  }
  ExpectComma(e);
  RunEffectParameter(e);
}

// The letter 'a' clears all three positions. An unknown letter clears none, but the effect still
// runs.
void cmd_cl(Engine& e) {
  PrepareTextWindowForPicture(e);
  const char letter = ReadPositionLetter(e);
  if ((letter | 0x20) == 'a') {
    for (int i = 0; i < 3; ++i) ClearStanding(e, i);
  } else if (const int i = StandingIndex(letter); i >= 0) {
    ClearStanding(e, i);
  }
  ExpectComma(e);
  RunEffectParameter(e);
}

void cmd_tal(Engine& e) {
  PrepareTextWindowForPicture(e);
  const int i = StandingIndex(ReadPositionLetter(e));
  if (i >= 0) {
    ExpectComma(e);
    // The alpha belongs to the surface, not to the position: the next picture loaded here starts
    // at -1 again.
    e.graphics.standing_surfaces[i].alpha = std::clamp(ReadNumber(e), 0, 255);
    AddStandingArea(e, i);
  }
  ExpectComma(e);
  RunEffectParameter(e);
}

// Changes no picture itself; it only runs the effect given as its parameter.
void cmd_print(Engine& e) {
  RunEffectParameter(e);
}

}  // namespace velq
