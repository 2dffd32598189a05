// Scripted play-throughs with `advance`: the click that waits for the next
// wait for the player, and the `wait:` lines that say where the game stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

std::string Game(const std::string& body) {
  return "*define\ngame\n*start\n" + body;
}

// Repeats `line` n times, one a line.
std::string Lines(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + "\n";
  return out;
}

// The time of the first transcript line that starts with `prefix` after
// its time ("<ms> kind: payload"); -1 when there is none.
long TimeOf(const RunResult& r, const std::string& prefix) {
  size_t at = 0;
  while (at < r.transcript.size()) {
    const size_t end = r.transcript.find('\n', at);
    const std::string line = r.transcript.substr(at, end - at);
    const size_t blank = line.find(' ');
    if (blank != std::string::npos && line.compare(blank + 1, prefix.size(), prefix) == 0)
      return std::stol(line.substr(0, blank));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return -1;
}

// Two lines drawn at 100 ms a cell: the first line's wait starts at about
// 510 ms. A click at 200 lands while it is drawn.
constexpr const char* kSlowLines = "!s100あいうえお@\nかきくけこ@\nさ@\nend\n";

TEST(Advance, WaitsForTheClickWaitWhereAPlainClickOnlyFinishesTheLine) {
  const struct Case {
    const char* input;
    std::vector<std::string> texts;
    const char* last;
  } cases[] = {
      // The click only makes the line instant; the wait is left waiting.
      {"200 click 10 10\n", {"!s100あいうえお@"}, "exit: until"},
      {"200 advance\n", {"!s100あいうえお@", "かきくけこ@"}, "exit: until"},
      // Several advances queue: each one goes to the next wait in turn.
      {"200 advance\n200 advance\n200 advance\n", {"!s100あいうえお@", "かきくけこ@", "さ@"}, "exit: end"},
      // A wait that is already running takes it when it comes due.
      {"3000 advance\n", {"!s100あいうえお@", "かきくけこ@"}, "exit: until"},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game(kSlowLines));
    const RunResult r = RunHeadless(game, {"--until", "10000"}, c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.errors;
    EXPECT_EQ(r.Lines("text"), c.texts) << c.input << r.transcript;
    EXPECT_NE(r.transcript.find(c.last), std::string::npos) << c.input << r.transcript;
  }
  // The advance at 200 is delivered the moment the wait starts.
  TempGame game;
  game.WriteScript("0.txt", Game(kSlowLines));
  const RunResult r = RunHeadless(game, {"--until", "10000"}, "200 advance\n");
  const long waited = TimeOf(r, "wait: click");
  EXPECT_GT(waited, 400) << r.transcript;
  EXPECT_EQ(TimeOf(r, "text: かきくけこ@"), waited) << r.transcript;
  // The run given 3000 goes on at 3000 exactly.
  const RunResult late = RunHeadless(game, {"--until", "10000"}, "3000 advance\n");
  EXPECT_EQ(TimeOf(late, "text: かきくけこ@"), 3000) << late.transcript;
}

TEST(Advance, PassesTimedPausesByAndEndsNothingAfterTheGame) {
  TempGame game;
  // delay would end on a click, wait and waittimer would not: an advance
  // leaves all three to the clock and goes to the click wait after them.
  game.WriteScript("0.txt", Game("delay 1000\nwait 1000\nresettimer\nwaittimer 1000\nあ@\nend\n"));
  const RunResult r = RunHeadless(game, {}, "100 advance\n100 advance\n200 advance\n50000 advance\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("wait"), (std::vector<std::string>{"timer", "timer", "timer", "click"}));
  EXPECT_GE(TimeOf(r, "exit: end"), 3000);
  EXPECT_LT(TimeOf(r, "exit: end"), 3100) << r.transcript;  // the held advances changed nothing
}

// Item i spans rows [16 + 28 i, 44 + 28 i) and x in (8, 8 + 26 cells].
constexpr const char* kChoice =
    "select \"一\",*a,\"二\",*b,\"三\",*c\n"
    "*a\nputtext \"A\"\nend\n*b\nputtext \"B\"\nend\n*c\nputtext \"C\"\nend\n";

// Buttons 7 and 8 side by side; button 9 overlaps the middle of 7.
constexpr const char* kButtons =
    "btn 7,100,100,60,40,0,0\nbtn 8,200,100,60,40,0,0\n"
    "*w\nbtnwait %0\nif %0 == 7 puttext \"7\"\nif %0 == 8 puttext \"8\"\nif %0 == 0 puttext \"0\"\nend\n";

TEST(Advance, PicksTheItemOrButtonUnderThePointerElseTheFirst) {
  const struct Case {
    const char* what;
    std::string body;
    const char* input;
    const char* picked;
  } cases[] = {
      {"choice: the first item", kChoice, "500 advance\n", "A"},
      {"choice: the item under the pointer", kChoice, "400 move 30 80\n500 advance\n", "C"},
      {"choice: a pointer beside the items", kChoice, "400 move 400 400\n500 advance\n", "A"},
      {"choice: held from before the list", kChoice, "0 advance\n", "A"},
      {"button: the first defined", kButtons, "500 advance\n", "7"},
      {"button: the one under the pointer", kButtons, "400 move 250 130\n500 advance\n", "8"},
      {"button: none defined is a click outside", "btnwait %0\nif %0 == 0 puttext \"0\"\nend\n", "500 advance\n", "0"},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game(c.body));
    const RunResult r = RunHeadless(game, {"--until", "5000"}, c.input);
    EXPECT_EQ(r.status, 0) << c.what << r.errors;
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{c.picked}) << c.what << "\n" << r.transcript;
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.what;
  }
}

TEST(Advance, APlayThroughOfTextAChoiceAndButtonsNeedsNoTimes) {
  TempGame game;
  game.WriteScript("0.txt", Game("!s50はじめ@\nつぎ\\\n" + std::string(kChoice)));
  const RunResult r = RunHeadless(game, {}, Lines("0 advance", 3));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"!s50はじめ@", "つぎ\\", "A"})) << r.transcript;
  EXPECT_EQ(r.Lines("wait"), (std::vector<std::string>{"click", "click", "choice"}));
}

TEST(WaitLines, NameEachWaitForThePlayerAsItStarts) {
  const struct Case {
    std::string body;
    std::vector<std::string> waits;
  } cases[] = {
      {"あ@い\\\n", {"click", "click"}},
      {"click\n", {"click"}},
      {"clickpos %0,%1\n", {"click"}},
      {"あ!w100い!d100う@\n", {"timer", "timer", "click"}},
      {"delay 100\nwait 100\n", {"timer", "timer"}},
      {"wait 0\ndelay 0\nwaittimer 0\n", {}},  // no time to wait: no wait
      {"resettimer\nwaittimer 100\n", {"timer"}},
      {"autoclick 100\nあ@\n", {"timer"}},  // the clock ends it, not a click
      {"selnum %0,\"一\",\"二\"\n", {"choice"}},
      {"btn 1,0,0,10,10,0,0\nbtnwait %0\n", {"button"}},
      {"textclear\n", {}},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game(c.body + "end\n"));
    const RunResult r = RunHeadless(game, {"--until", "5000"}, Lines("0 advance", 3));
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.body << r.transcript << r.errors;
    EXPECT_EQ(r.Lines("wait"), c.waits) << c.body << r.transcript;
  }
}

TEST(WaitLines, TheErasedWindowOfARightClickIsAWaitInsideTheClickWait) {
  TempGame game;
  game.WriteScript("0.txt", Game("あ@\nい@\nend\n"));
  // With no right-click menu defined a right click hides the window until
  // a click: the first advance brings it back, the second goes to the
  // text's wait, which is still running.
  const RunResult r = RunHeadless(game, {"--until", "5000"}, "100 rclick 5 5\n200 advance\n300 advance\n");
  EXPECT_EQ(r.Lines("wait"), (std::vector<std::string>{"click", "click", "click"})) << r.transcript;
  EXPECT_EQ(TimeOf(r, "text: い@"), 300) << r.transcript;
}

}  // namespace
}  // namespace velq::test
