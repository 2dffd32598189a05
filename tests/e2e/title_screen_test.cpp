// The title-screen game played headless: buttons lit under the mouse, a
// click outside and a right click that keep the menu, the shake, the
// animated cursor and the name entry.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_game.h"
#include "support/title_game.h"

namespace velq::test {
namespace {

TEST(TitleScreen, PlaysThroughHeadless) {
  TempGame game;
  WriteTitleGame(game.dir());
  const std::string lit = (game.dir() / "lit.png").string(), moved = (game.dir() / "moved.png").string();
  const std::string input =
      "0 type 花子\n"
      "400 move 300 240\n"
      "450 shot " +
      lit +
      "\n"
      "500 move 300 300\n"
      "550 shot " +
      moved +
      "\n"
      "600 click 300 300\n"    // the shake button
      "1200 click 10 10\n"     // outside: the menu stays
      "1300 rclick 10 10\n"    // a right click: so does it
      "1400 click 300 240\n"   // the name entry
      "3000 click 10 10\n"     // after the greeting: back to the title
      "3500 click 300 350\n";  // the end
  const RunResult r = RunHeadless(game, {}, input);
  ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("cursor"), (std::vector<std::string>{"hand.ani", "hand.ani", "off"}));
  EXPECT_EQ(r.Lines("input"), (std::vector<std::string>{"お名前は？ -> 花子"}));
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"「花子」さん、ようこそ。\\"}));
  EXPECT_EQ(r.Lines("title").back(), "花子");
  // One button wait at the start, after the shake, after the click outside,
  // after the right click, and on the second visit.
  const std::vector<std::string> waits = r.Lines("wait");
  EXPECT_EQ(std::count(waits.begin(), waits.end(), "button"), 5) << r.transcript;
  EXPECT_EQ(r.Lines("exit"), (std::vector<std::string>{"end"}));

  PngImage first, second;
  ASSERT_TRUE(first.Load(lit));
  ASSERT_TRUE(second.Load(moved));
  EXPECT_EQ(first.At(300, 240), kTitleLit[0]);
  EXPECT_EQ(first.At(300, 300), kTitleUnlit);
  EXPECT_EQ(second.At(300, 240), kTitleUnlit);
  EXPECT_EQ(second.At(300, 300), kTitleLit[1]);
  EXPECT_EQ(second.At(10, 10), kTitleBackground);
}

}  // namespace
}  // namespace velq::test
