// The right-click menu and the system calls, played headless through the
// real binary with the mouse alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "graphics/graphics.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// The script menu of tests/games/menus_all, six items centred on the
// screen: item i spans y [156 + 28 i, 184 + 28 i), x [268, 372).
constexpr const char *kSaveItem = "300 170", *kLoadItem = "300 195", *kLookbackItem = "300 225",
                     *kEraseItem = "300 250", *kSkipItem = "300 280", *kResetItem = "300 310";
// The first slot of a nine-slot list, and the two answers of the
// confirmation ("はい" at x 216, "いいえ" at x 372, both from y 268).
constexpr const char *kSlot1 = "300 160", *kYes = "230 275", *kNo = "400 275";

// The transcript lines of the given kinds, in order, without their times.
std::vector<std::string> Story(const RunResult& r,
                               std::initializer_list<std::string> kinds = {"text", "save", "load", "menu", "choice"}) {
  std::vector<std::string> out;
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    const std::string rest = line.substr(space + 1);
    for (const std::string& kind : kinds)
      if (rest.rfind(kind + ": ", 0) == 0) out.push_back(rest);
  }
  return out;
}

// "<ms> <event> <args>" lines, one every 100 ms from `start`.
std::string Events(int start, std::initializer_list<std::string> events) {
  std::string out;
  for (const std::string& ev : events) {
    out += std::to_string(start) + " " + ev + "\n";
    start += 100;
  }
  return out;
}

// `count` left clicks a second apart from `start`, each after the page's
// text has been drawn.
std::string Reads(int start, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::to_string(start + 1000 * i) + " click 10 10\n";
  return out;
}

const std::string kMenuLine = "choice: セーブ | ロード | 回想 | 消す | スキップ | リセット";

TEST(SystemMenu, TheStoryIsSavedLoadedResetAndReadBackWithTheMouse) {
  TempGame game;
  game.WriteScript("0.txt", ReadSource("tests/games/menus_all/0.txt"));
  const std::string input =
      Events(1000, {"click 10 10"}) +  // page 1 read
      Events(2000, {"rclick 300 300", std::string("click ") + kSaveItem, std::string("click ") + kSlot1,
                    std::string("click ") + kYes}) +
      Reads(3000, 2) +  // to the third page
      Events(5000, {"rclick 300 300", std::string("click ") + kLoadItem, std::string("click ") + kSlot1,
                    std::string("click ") + kYes}) +
      Events(6000, {"rclick 300 300", std::string("click ") + kLookbackItem, "rclick 10 10"}) +
      Events(7000, {"rclick 300 300", std::string("click ") + kResetItem, std::string("click ") + kYes}) +
      Reads(8000, 4);
  const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript << r.errors;
  const std::vector<std::string> expected = {
      "text: 一ページ目です。\\",
      "text: 二ページ目です。@",
      kMenuLine,
      "menu: save",
      "menu: confirm しおり１にセーブします。よろしいですか？",
      "save: 1",
      "text: まだ二ページ目。\\",
      "text: 三ページ目。\\",
      kMenuLine,
      "menu: load",
      "menu: confirm しおり１をロードします。よろしいですか？",
      "load: 1",
      "text: 二ページ目です。@",  // the page the save was made on, from its start
      kMenuLine,
      "menu: lookback 1/1",  // the history as it was saved
      kMenuLine,
      "menu: confirm 終了します。よろしいですか？",
      "text: 一ページ目です。\\",  // back at *start
      "text: 二ページ目です。@",
      "text: まだ二ページ目。\\",
      "text: 三ページ目。\\",
  };
  EXPECT_EQ(Story(r), expected) << r.transcript;
  EXPECT_TRUE(std::filesystem::exists(game.dir() / "save1.dat"));
}

// What one right click does in each right-click mode, and that the click
// wait goes on afterwards (or, with the menu, that it was offered).
TEST(SystemMenu, EachRightClickModeDoesItsOwnThing) {
  const struct Case {
    const char* define;
    const char* game;
    std::vector<std::string> story;
  } cases[] = {
      {"", "", {"text: 一@", "text: 二@"}},             // window erased until the next click
      {"roff\n", "", {"text: 一@", "text: 二@"}},       // ignored
      {"", "rmode 0\n", {"text: 一@", "text: 二@"}},    // ignored
      {"rlookback\n", "", {"text: 一@", "text: 二@"}},  // no page to show yet
      {"rmenu \"回想\",lookback\n", "", {"text: 一@", "choice: 回想", "text: 二@"}},  // cancelled
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\n") + c.define + "game\n*start\n" + c.game + "一@\n二@\nend\n");
    // The right click, then a click that ends the erase or cancels the
    // menu (a right click would do for both), then one for each wait.
    const RunResult r = RunHeadless(game, {"--until", "60000"},
                                    Events(1000, {"rclick 10 10", "rclick 10 10", "click 10 10", "click 10 10"}));
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.define << c.game << r.transcript;
    EXPECT_EQ(Story(r), c.story) << c.define << c.game;
  }
}

TEST(SystemMenu, ModeZeroHidesTheWindowUntilTheNextClick) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nbg #406080,1\n■■■@\nend\n");
  const std::string hidden = (game.dir() / "hidden.png").string(), back = (game.dir() / "back.png").string();
  const RunResult r = RunHeadless(
      game, {"--until", "60000"},
      "1000 rclick 300 300\n1100 shot " + hidden + "\n1200 click 10 10\n1300 shot " + back + "\n1400 click 10 10\n");
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  PngImage image;
  ASSERT_TRUE(image.Load(hidden));
  EXPECT_EQ(image.At(8 + 13, 16 + 13), 0x406080u);  // the text and its window are gone
  ASSERT_TRUE(image.Load(back));
  EXPECT_EQ(image.At(8 + 13, 16 + 13), 0xFFFFFFu);  // and back, the wait still on
}

// Every kind, chosen from the menu and called by the script. Save and load
// end on a right click at their slot list, reset on "いいえ", lookback on a
// right click; the erase ends on a click; skip runs past the next wait.
TEST(SystemMenu, EveryKindThroughTheMenuAndThroughSystemcall) {
  const struct Case {
    const char* word;
    const char* item;
    std::string leave;  // the event that ends the kind's screen
    std::vector<std::string> shown;
  } cases[] = {
      {"save", kSaveItem, "rclick 10 10", {"menu: save"}},
      {"load", kLoadItem, "rclick 10 10", {"menu: load"}},
      {"lookback", kLookbackItem, "rclick 10 10", {"menu: lookback 1/1"}},
      {"windowerase", kEraseItem, "click 10 10", {}},
      {"reset", kResetItem, std::string("click ") + kNo, {"menu: confirm 終了します。よろしいですか？"}},
      {"skip", kSkipItem, "move 1 1", {}},
  };
  const std::string menu =
      "rmenu \"セーブ\",save,\"ロード\",load,\"回想\",lookback,\"消す\",windowerase,\"スキップ\",skip,\"リセット\","
      "reset\n";
  for (const Case& c : cases) {
    // Through the menu: one completed page, then the right click.
    {
      TempGame game;
      game.WriteScript("0.txt", "*define\n" + menu + "game\n*start\n一\\\n二@\n三@\nend\n");
      std::string input = Events(1000, {"click 10 10", "rclick 300 300", std::string("click ") + c.item, c.leave});
      // A "いいえ" to the reset shows the menu again: cancel it.
      if (std::string(c.word) == "reset") input += "1400 rclick 10 10\n";
      input += Reads(2000, 2);
      const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
      std::vector<std::string> story = {"text: 一\\", "text: 二@", kMenuLine};
      story.insert(story.end(), c.shown.begin(), c.shown.end());
      if (std::string(c.word) == "reset") story.push_back(kMenuLine);
      story.push_back("text: 三@");
      EXPECT_EQ(Story(r), story) << c.word << r.transcript;
      EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.word << r.transcript;
    }
    // Through systemcall, after one completed page.
    {
      TempGame game;
      game.WriteScript("0.txt",
                       std::string("*define\n") + menu + "game\n*start\n一\\\nsystemcall " + c.word + "\n二@\nend\n");
      std::string input = Events(1000, {"click 10 10", std::string("move 10 10"), c.leave});
      input += Events(2000, {"click 10 10"});
      const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
      std::vector<std::string> story = {"text: 一\\"};
      story.insert(story.end(), c.shown.begin(), c.shown.end());
      story.push_back("text: 二@");
      EXPECT_EQ(Story(r), story) << "systemcall " << c.word << r.transcript;
      EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.word << r.transcript;
    }
  }
}

}  // namespace
}  // namespace velq::test
