// The lookback: the store of the last ten pages and the viewer, paged
// with the mouse.
#include <gtest/gtest.h>

#include "graphics/graphics_test_util.h"
#include "support/test_game.h"
#include "text/system_menu.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

TEST(Lookback, ElevenPagesKeepTheLastTenAndCharactersEndingIn5CStayWhole) {
  TextFixture f;
  Engine& e = f.engine();
  const std::string so = Sjis("ソ");  // 0x83 0x5C
  for (int page = 1; page <= 11; ++page) {
    AppendHistoryCell(e, so[0], so[1]);
    AppendHistoryCell(e, static_cast<char>('0' + page / 10), static_cast<char>('0' + page % 10));
    AppendHistoryLineMark(e);
    AppendHistoryPageMark(e);
  }
  EXPECT_EQ(e.text.history.page_count, 10);
  EXPECT_EQ(GetHistoryPage(e, 0), so + "02\n");  // page 1 is gone
  EXPECT_EQ(GetHistoryPage(e, 9), so + "11\n");
  EXPECT_EQ(GetHistoryPage(e, 10), "");  // the page in progress: empty
}

// Twelve pages, then the viewer: the window is the whole screen, so the
// up arrow answers above y 160 and the down arrow below y 320.
TEST(Lookback, TheViewerPagesWithTheArrowsAndLeavesOnARightClick) {
  TempGame game;
  std::string body;
  for (int page = 1; page <= 12; ++page) body += "第" + std::to_string(page) + "頁\\\n";
  game.WriteScript("0.txt", "*define\nrlookback\nlookbackcolor #00ff00\ngame\n*start\n" + body + "終わり@\nend\n");
  std::string input;
  for (int i = 0; i < 12; ++i) input += std::to_string(1000 * (i + 1)) + " click 10 10\n";
  const std::string shot = (game.dir() / "page.png").string(), back = (game.dir() / "back.png").string();
  input += "13500 rclick 300 240\n";
  int at = 13600;
  auto event = [&](const std::string& ev) {
    input += std::to_string(at) + " " + ev + "\n";
    at += 100;
  };
  event("click 300 50");   // up: 9/10
  event("click 300 240");  // the middle third: nothing
  event("shot " + shot);
  for (int i = 0; i < 10; ++i) event("click 300 50");  // up to the oldest, and no further
  event("click 300 400");                              // down: 2/10
  event("rclick 300 400");
  event("shot " + back);
  event("click 10 10");
  const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  std::vector<std::string> pages = {"lookback 10/10"};
  for (int p = 9; p >= 1; --p) pages.push_back("lookback " + std::to_string(p) + "/10");
  pages.push_back("lookback 2/10");
  EXPECT_EQ(r.Lines("menu"), pages);
  PngImage image;
  ASSERT_TRUE(image.Load(shot));
  int green = 0, white = 0;
  for (int y = 16; y < 42; ++y)
    for (int x = 8; x < 100; ++x) {
      green += image.At(x, y) == 0x00FF00u;
      white += image.At(x, y) == 0xFFFFFFu;
    }
  EXPECT_GT(green, 20);  // the old page, in the lookback colour
  EXPECT_EQ(white, 0);
  ASSERT_TRUE(image.Load(back));
  green = white = 0;
  for (int y = 16; y < 42; ++y)
    for (int x = 8; x < 100; ++x) {
      green += image.At(x, y) == 0x00FF00u;
      white += image.At(x, y) == 0xFFFFFFu;
    }
  EXPECT_EQ(green, 0);  // the page in progress is back
  EXPECT_GT(white, 20);
}

// 10 x 10 arrows in four colours, up highlighted red, up normal green,
// down highlighted blue, down normal yellow, at the window's right edge:
// up from (630, 0), down from (630, 470). Found under the default names at
// start, or loaded by lookbackbutton.
TEST(Lookback, TheArrowsShowWhereThereIsAPageToTurnTo) {
  const char* defaults[] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  const char* own[] = {"a.bmp", "b.bmp", "c.bmp", "d.bmp"};
  const uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (const char** names : {defaults, own}) {
    TempGame game;
    for (int i = 0; i < 4; ++i) {
      BmpLayout bmp;
      bmp.width = bmp.height = 10;
      // The top left pixel is the transparent colour of plain names.
      bmp.color = [&, i](int x, int y) { return x + y == 0 ? 0x000000u : colors[i]; };
      game.WriteBytes(names[i], MakeBmp(bmp));
    }
    const std::string load = names == own ? "lookbackbutton \"a.bmp\",\"b.bmp\",\"c.bmp\",\"d.bmp\"\n" : "";
    game.WriteScript("0.txt", "*define\nrlookback\n" + load + "game\n*start\n一\\\n二\\\n三\\\n四@\nend\n");
    std::string input = "1000 click 10 10\n2000 click 10 10\n3000 click 10 10\n4000 rclick 300 240\n";
    const std::string dir = game.dir().string();
    input += "4100 shot " + dir + "/newest.png\n4200 move 300 50\n4300 shot " + dir + "/hover.png\n";
    input += "4400 click 300 50\n4500 shot " + dir + "/middle.png\n4600 click 300 50\n4700 shot " + dir +
             "/oldest.png\n4800 rclick 1 1\n4900 click 1 1\n";
    const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
    ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript << r.errors;
    const struct Shot {
      const char* file;
      uint32_t up, down;  // 0: not drawn
    } shots[] = {
        {"newest", 0x00FF00, 0}, {"hover", 0xFF0000, 0}, {"middle", 0xFF0000, 0xFFFF00}, {"oldest", 0, 0xFFFF00}};
    for (const Shot& shot : shots) {
      PngImage image;
      ASSERT_TRUE(image.Load(dir + "/" + shot.file + ".png"));
      const uint32_t up = image.At(635, 5), down = image.At(635, 475);
      if (shot.up)
        EXPECT_EQ(up, shot.up) << shot.file;
      else
        EXPECT_TRUE(up != colors[0] && up != colors[1]) << shot.file;
      if (shot.down)
        EXPECT_EQ(down, shot.down) << shot.file;
      else
        EXPECT_TRUE(down != colors[2] && down != colors[3]) << shot.file;
    }
  }
}

}  // namespace
}  // namespace velq::test
