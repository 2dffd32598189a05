// Plays tests/games/graphics_all headless through the real binary: every
// picture command, every built-in transition and every timed wait.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/script_keys.h"
#include "graphics_test_util.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

void WritePictures(TempGame& game) {
  BmpLayout bg;
  bg.width = 640, bg.height = 480;
  bg.color = [](int x, int y) { return static_cast<uint32_t>((x / 3) << 16 | (y / 2) << 8 | 0x40); };
  game.WriteBytes("bg.bmp", MakeBmp(bg));
  BmpLayout stand;
  stand.width = 100, stand.height = 200;
  stand.color = [](int, int) { return 0x00C000u; };
  game.WriteBytes("stand.bmp", MakeBmp(stand));
  BmpLayout keyed = stand;  // a magenta frame around a yellow body: the frame is the left-up key
  keyed.color = [](int x, int y) { return (x < 10 || y < 10) ? 0xFF00FFu : 0xFFFF00u; };
  game.WriteBytes("keyed.bmp", MakeBmp(keyed));
  BmpLayout alpha;
  alpha.width = 40, alpha.height = 20;
  alpha.color = [](int x, int) { return x < 20 ? 0xFFFFFFu : 0x000000u; };  // white, shown whole
  game.WriteBytes("alpha.bmp", MakeBmp(alpha));
  BmpLayout strip;
  strip.width = 30, strip.height = 10;
  strip.color = [](int x, int) { return x < 10 ? 0xFF0000u : x < 20 ? 0x00FF00u : 0x0000FFu; };
  game.WriteBytes("strip.bmp", MakeBmp(strip));
  BmpLayout mask;
  mask.width = 32, mask.height = 32;
  mask.color = [](int x, int y) { return static_cast<uint32_t>(((x + y) * 4) & 0xFF) * 0x010101u; };
  game.WriteBytes("mask.bmp", MakeBmp(mask));
}

TEST(GraphicsGame, PlaysEveryCommandAndTransitionToTheEnd) {
  TempGame game;
  game.WriteScript("0.txt", ReadSource("tests/games/graphics_all/0.txt"));
  WritePictures(game);
  const std::string shot = (game.dir() / "end.png").string();
  const RunResult r = RunHeadless(game, {"--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_TRUE(r.Lines("fatal").empty()) << r.transcript;
  ASSERT_EQ(r.Lines("exit").size(), 1u) << r.transcript;
  PngImage png;
  ASSERT_TRUE(png.Load(shot));
  // The final picture: the background, the centre standing picture (ld
  // with effect 0, shown by the later prints), sprite 3 and nothing else.
  EXPECT_EQ(png.At(5, 5), static_cast<uint32_t>((5 / 3) << 16 | (5 / 2) << 8 | 0x40));
  EXPECT_EQ(png.At(320, 400), 0x00C000u);
  EXPECT_EQ(png.At(305, 305), 0xFFFFFFu);                                                   // sprite 3's white half
  EXPECT_EQ(png.At(505, 5), static_cast<uint32_t>((505 / 3) << 16 | (5 / 2) << 8 | 0x40));  // sprite 2 cleared
}

// Velqflog.dat as the game writes it: the count, then each name quoted and
// masked byte by byte.
std::string FileLogBytes(const std::vector<std::string>& names) {
  std::string out = std::to_string(names.size()) + "\n";
  for (const std::string& name : names) {
    out += '"';
    for (char c : name) out += static_cast<char>(c ^ kScrambleKey1);
    out += '"';
  }
  return out;
}

// The default lookback buttons are asked for at engine start, after the log
// is read, and the wait cursors at the reset: all of them are logged, found
// or not, before the game's own pictures.
TEST(GraphicsGame, DefaultPicturesGoIntoTheFileLogInTheOrderTheyAreAskedFor) {
  TempGame game;
  game.WriteBytes("pic.bmp", MakeBmp({}));
  game.WriteScript("0.txt", "*define\nfilelog\ngame\n*start\nbg \"pic.bmp\", 1\nend\n");
  const std::string expected =
      FileLogBytes({"UONCUR.BMP", "UOFFCUR.BMP", "DONCUR.BMP", "DOFFCUR.BMP", "CURSOR0.BMP", "CURSOR1.BMP", "PIC.BMP"});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run, reading the log back");
    const RunResult r = RunHeadless(game);
    ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
    EXPECT_EQ(game.ReadBytes("Velqflog.dat"), expected);
  }
}

}  // namespace
}  // namespace velq::test
