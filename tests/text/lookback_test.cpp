// The lookback: the store of the last ten pages and the viewer, paged
// with the mouse.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velq::test
