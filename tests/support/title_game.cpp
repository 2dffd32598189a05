/*
 * Generates the title-screen game's files: the script converted to Shift-JIS, two bitmaps and an
 * animated cursor. Each picture is described by a colour function of x and y, which the layout
 * helpers turn into file bytes. Positions and colours come from the header's constants, so tests
 * can compare pixels with the same values.
 */
#include "support/title_game.h"

#include <fstream>

#include "../graphics/graphics_test_util.h"
#include "platform/encoding.h"
#include "support/cursor_files.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

int ButtonUnder(int x, int y) {
  for (int i = 0; i < 3; ++i)
    if (x >= kTitleButtonX && x < kTitleButtonX + kTitleButtonWidth && y >= kTitleButtonY[i] &&
        y < kTitleButtonY[i] + kTitleButtonHeight)
      return i;
  return -1;
}

// A slim arrow pointing up and left, black edged; its tip is the hot spot.
std::string Cursor() {
  AniLayout ani;
  for (uint32_t color : kTitleCursorColors) {
    CurLayout frame;
    frame.width = frame.height = 32;
    frame.hot_x = frame.hot_y = 0;
    frame.argb = [color](int x, int y) -> uint32_t {
      // In row 12, x 0 and 6 are edge, 1 to 5 take the frame's colour, and 7 onwards is outside.
      if (y >= 24 || x * 2 > y + 1) return 0;                   // outside: the mask hides it
      if (x == 0 || x * 2 >= y || y == 23) return 0xFF000000u;  // the edge
      return 0xFF000000u | color;
    };
    ani.frames.push_back(MakeCur(frame));
  }
  ani.jiffies = 12;  // a fifth of a second a frame
  return MakeAni(ani);
}

}  // namespace

void WriteTitleGame(const std::filesystem::path& dir) {
  Write(dir / "0.txt", Sjis(ReadSource("tests/games/title_screen/0.txt")));
  BmpLayout title;
  title.width = 640, title.height = 480;
  title.color = [](int x, int y) {
    if (ButtonUnder(x, y) >= 0) return kTitleUnlit;
    return y >= 80 && y < 140 && x >= 120 && x < 520 ? 0xE0E0E0u : kTitleBackground;  // the title band
  };
  Write(dir / "title.bmp", MakeBmp(title));
  BmpLayout lit;
  lit.width = kTitleButtonWidth, lit.height = 3 * kTitleButtonHeight;
  lit.color = [](int x, int y) {
    // The lit buttons are stacked in one strip, so y splits into button and row: 85 is row 5 of
    // the last button, inside its three-pixel edge.
    const bool edge = x < 3 || x >= kTitleButtonWidth - 3 || y % kTitleButtonHeight < 3 ||
                      y % kTitleButtonHeight >= kTitleButtonHeight - 3;
    return edge ? 0xFFFFFFu : kTitleLit[y / kTitleButtonHeight];
  };
  Write(dir / "lit.bmp", MakeBmp(lit));
  Write(dir / "hand.ani", Cursor());
}

}  // namespace velq::test
