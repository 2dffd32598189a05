// The player's keys, wheel, middle button and gamepad at every kind of wait,
// headless: each does what the mouse action it stands for does there, and
// nothing where that action would do nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

// What a run shows, by the second of virtual time: "<s> <kind>: <payload>"
// for the kinds that say what the game did (a box by its caption only).
std::vector<std::string> Events(const RunResult& r) {
  std::vector<std::string> out;
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);) {
    // The blank ends the time and the first ": " ends the kind. In "1000 menu: lookback 2/2" they
    // stand at 4 and 9, so the kind is the 4 characters from 5, "menu".
    const size_t blank = line.find(' '), colon = line.find(": ");
    // A line lacking either mark is passed over: npos in the sums below would wrap to a small
    // position and cut out the wrong text.
    if (blank == std::string::npos || colon == std::string::npos) continue;
    const std::string kind = line.substr(blank + 1, colon - blank - 1);
    // Kinds outside this list, such as wait and title, are dropped, so a case need not list them
    // and does not notice a change in them.
    if (kind != "text" && kind != "menu" && kind != "choice" && kind != "box" && kind != "exit") continue;
    std::string payload = line.substr(colon + 2);
    // With no ": " in the payload, find gives npos and substr keeps the whole of it.
    if (kind == "box") payload = payload.substr(0, payload.find(": "));
    // The division drops the milliseconds: 1000, 1200 and 1999 all become second 1. A case can
    // thus pin the second and the order of events, not the exact moment.
    out.push_back(std::to_string(std::stol(line.substr(0, blank)) / 1000) + " " + kind + ": " + payload);
  }
  return out;
}

// Two pages stored, then a click wait at 三@ from well before 1 s.
constexpr const char* kPages = "一\\\n二\\\n三@\n四@\nend\n";
// Each click ends the wait of one page: the one at 100 passes 一, the one at 300 passes 二. Cases
// append their own input from 1000 on, so the lines stay in order of time.
constexpr const char* kToThree = "100 click 5 5\n300 click 5 5\n";
const std::vector<std::string> kPagesShown = {"0 text: 一\\", "0 text: 二\\", "0 text: 三@"};

// Items at rows [16 + 28 i, 44 + 28 i); the first chosen by a click at (20, 25).
constexpr const char* kChoice = "一\\\nselect \"甲\",*a,\"乙\",*b\n*a\n選甲@\nend\n*b\n選乙@\nend\n";
// Each result puts out its own text, so the text event tells how the wait ended: 7 for a click at
// (120, 120), inside the 60 x 40 button at (100, 100), and -1 for Escape.
constexpr const char* kButtons =
    "btn 7,100,100,60,40,0,0\nbtnwait %0\nif %0 == -1 puttext \"-1\"\nif %0 == 0 puttext \"0\"\n"
    "if %0 == 7 puttext \"7\"\nend\n";
// No click is needed here: begun by a page click at 100, the wait ends at about 2100 and T falls
// in second 2. A control that cut it short would move T to second 0 or 1.
constexpr const char* kTimed = "wait 2000\nputtext \"T\"\nend\n";

// One play-through: define and body are set around fixed lines to make the script, input is fed to
// the run, and after is held against what Events returns. An empty define leaves the right click
// in its erase-window mode.
struct Case {
  const char* what;
  std::string define;  // lines of the define block
  std::string body;
  std::string input;
  std::vector<std::string> after;  // the events after the pages (kPages) or all of them
};

// Puts the events one a line and indented, so that the message of a failed case can be read
// against the list in its after field.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// Puts the events of the three stored pages in front of a case's own, so the cases built on kPages
// list only what follows the first two clicks.
std::vector<std::string> Expected(const Case& c) {
  std::vector<std::string> all;
  // Testing the end lets a body put commands before the pages, as the rmode 0 case does. A body
  // that only resembles them, such as the one for a released ctrl, gets no events added and has to
  // list its own from the start.
  if (c.body.ends_with(kPages)) all = kPagesShown;
  all.insert(all.end(), c.after.begin(), c.after.end());
  return all;
}

// Each entry is a caption and its command; the choice event shows the captions, "戻る | 消す". Page Up
// looks for the lookback entry and h for the windowerase entry, so this menu serves the cases of
// both.
const std::string kRmenuLookback = "rmenu \"戻る\",lookback,\"消す\",windowerase\n";
// A menu with neither a lookback nor a windowerase entry: Page Up finds nothing to open, while
// Escape still brings the menu up.
const std::string kRmenuSave = "rmenu \"セーブ\",save\n";

// Each case uses a control during a known wait and reads from the events, and the seconds they
// fall in, what it did. Wheel down at 1000 brings 四@ in second 1; after a control that does
// nothing, 四@ waits for the click at 5000 and falls in second 5.
TEST(Controls, EachActsAsItsMouseActionAtEveryKindOfWait) {
  // A std::string, because the cases join it to literals with +, which two plain character
  // pointers do not allow.
  const std::string pages = kToThree;
  // These clicks end the waits of 三 and 四. They come seconds after the control under test, so an
  // effect of the control cannot be taken for theirs.
  const std::string end_pages = "5000 click 5 5\n6000 click 5 5\n";
  // What the two closing clicks bring about by themselves, and so the expected result wherever a
  // control has to do nothing. A wait ended too early would show 四@ in second 1.
  const std::vector<std::string> untouched = {"5 text: 四@", "6 exit: end"};
  const Case cases[] = {
      // The click wait.
      {"escape: the right click's lookback",
       "rlookback\n",
       kPages,
       pages + "1000 key escape\n1500 key escape\n" + end_pages,
       {"1 menu: lookback 2/2", "5 text: 四@", "6 exit: end"}},
      {"escape: nothing with roff", "roff\n", kPages, pages + "1000 key escape\n" + end_pages, untouched},
      {"escape: nothing with rmode 0", "rlookback\n", std::string("rmode 0\n") + kPages,
       pages + "1000 key escape\n" + end_pages, untouched},
      {"escape: the script menu, and cancels it",
       kRmenuSave,
       kPages,
       pages + "1000 key escape\n1500 key escape\n" + end_pages,
       {"1 choice: セーブ", "5 text: 四@", "6 exit: end"}},
      {"pageup: opens the lookback, pages back, stops at the oldest; pagedown forward and closes",
       "rlookback\n",
       kPages,
       pages + "1000 key pageup\n1200 key pageup\n1400 key pageup\n1600 key pagedown\n1800 key pagedown\n" +
           "2000 click 5 5\n3000 click 5 5\n",
       {"1 menu: lookback 2/2", "1 menu: lookback 1/2", "1 menu: lookback 2/2", "2 text: 四@", "3 exit: end"}},
      {"wheel: as the page keys",
       "rlookback\n",
       kPages,
       pages + "1000 wheel up\n1200 wheel up\n1400 wheel down\n1600 wheel down\n2000 click 5 5\n3000 click 5 5\n",
       {"1 menu: lookback 2/2", "1 menu: lookback 1/2", "1 menu: lookback 2/2", "2 text: 四@", "3 exit: end"}},
      {"pageup: the script menu's lookback entry",
       kRmenuLookback,
       kPages,
       pages + "1000 key pageup\n1500 key escape\n" + end_pages,
       {"1 menu: lookback 2/2", "5 text: 四@", "6 exit: end"}},
      {"pageup: nothing with a script menu without lookback", kRmenuSave, kPages,
       pages + "1000 key pageup\n" + end_pages, untouched},
      {"pageup: nothing in the erase-window mode", "", kPages, pages + "1000 key pageup\n" + end_pages, untouched},
      {"pageup: nothing with roff", "rlookback\nroff\n", kPages, pages + "1000 key pageup\n" + end_pages, untouched},
      {"pad y and lb: the lookback",
       "rlookback\n",
       kPages,
       pages + "1000 pad y\n1200 pad lb\n1500 pad b\n" + end_pages,
       {"1 menu: lookback 2/2", "1 menu: lookback 1/2", "5 text: 四@", "6 exit: end"}},
      {"wheel down: the left click of a click wait",
       "",
       kPages,
       pages + "1000 wheel down\n6000 click 5 5\n",
       {"1 text: 四@", "6 exit: end"}},
      {"pagedown: nothing at a click wait", "", kPages, pages + "1000 key pagedown\n" + end_pages, untouched},
      {"pad a: Enter", "", kPages, pages + "1000 pad a\n6000 click 5 5\n", {"1 text: 四@", "6 exit: end"}},
      {"pad x: nothing", "", kPages, pages + "1000 pad x\n" + end_pages, untouched},
      {"h: hides the window until the next click",
       "",
       kPages,
       pages + "1000 key h\n2000 click 5 5\n3000 click 5 5\n4000 click 5 5\n",
       {"3 text: 四@", "4 exit: end"}},
      {"mclick: as h",
       "",
       kPages,
       pages + "1000 mclick 5 5\n2000 click 5 5\n3000 click 5 5\n4000 click 5 5\n",
       {"3 text: 四@", "4 exit: end"}},
      {"h: the script menu's windowerase entry",
       kRmenuLookback,
       kPages,
       pages + "1000 key h\n2000 click 5 5\n3000 click 5 5\n4000 click 5 5\n",
       {"3 text: 四@", "4 exit: end"}},
      {"h: nothing with roff",
       "roff\n",
       kPages,
       pages + "1000 key h\n2000 click 5 5\n3000 click 5 5\n",
       {"2 text: 四@", "3 exit: end"}},
      {"h: nothing with the lookback mode",
       "rlookback\n",
       kPages,
       pages + "1000 key h\n2000 click 5 5\n3000 click 5 5\n",
       {"2 text: 四@", "3 exit: end"}},
      {"pageup: nothing while the window is hidden",
       "",
       kPages,
       pages + "1000 key h\n1500 key pageup\n2000 click 5 5\n3000 click 5 5\n4000 click 5 5\n",
       {"3 text: 四@", "4 exit: end"}},
      {"ctrl held: skips the waits", "", kPages, pages + "1000 hold ctrl\n", {"1 text: 四@", "1 exit: end"}},
      {"ctrl held: nothing once killmenu took the entry", "killmenu 3\n", kPages,
       pages + "1000 hold ctrl\n" + end_pages, untouched},
      {"ctrl released: the skip ends",
       "",
       std::string("一@\n二@\nwait 1000\n三@\n四@\nend\n"),
       "100 hold ctrl\n500 release ctrl\n3000 click 5 5\n4000 click 5 5\n",
       {"0 text: 一@", "0 text: 二@", "1 text: 三@", "3 text: 四@", "4 exit: end"}},
      {"f1: the box of controls",
       "",
       kPages,
       pages + "1000 key f1\n" + end_pages,
       {"1 box: 操作方法", "5 text: 四@", "6 exit: end"}},
      {"ctrl+q: asks, and no goes on",
       "",
       kPages,
       pages + "1000 answer no\n1000 key ctrl+q\n" + end_pages,
       {"1 box: 終了確認", "5 text: 四@", "6 exit: end"}},
      {"ctrl+q: asks, and yes ends", "", kPages, pages + "1000 key ctrl+q\n", {"1 box: 終了確認", "1 exit: close"}},
      {"a: no wait ends at once, a click still does, the next passes by itself",
       "",
       kPages,
       pages + "1000 key a\n1200 click 5 5\n",
       {"1 text: 四@", "2 exit: end"}},
      // The choice.
      {"escape at a choice: the right click's lookback",
       "rlookback\n",
       kChoice,
       "100 click 5 5\n1000 key escape\n1500 key escape\n2000 click 20 25\n3000 click 5 5\n",
       {"0 text: 一\\", "0 choice: 甲 | 乙", "1 menu: lookback 1/1", "2 text: 選甲@", "3 exit: end"}},
      {"pageup at a choice: the lookback",
       "rlookback\n",
       kChoice,
       "100 click 5 5\n1000 key pageup\n1200 key pagedown\n2000 click 20 25\n3000 click 5 5\n",
       {"0 text: 一\\", "0 choice: 甲 | 乙", "1 menu: lookback 1/1", "2 text: 選甲@", "3 exit: end"}},
      {"wheel down at a choice: nothing",
       "",
       kChoice,
       "100 click 5 5\n1000 wheel down\n2000 click 20 25\n3000 click 5 5\n",
       {"0 text: 一\\", "0 choice: 甲 | 乙", "2 text: 選甲@", "3 exit: end"}},
      {"h at a choice: hides until a click",
       "",
       kChoice,
       "100 click 5 5\n1000 key h\n2000 click 5 5\n3000 click 20 25\n4000 click 5 5\n",
       {"0 text: 一\\", "0 choice: 甲 | 乙", "3 text: 選甲@", "4 exit: end"}},
      {"ctrl held: stops at the choice and goes on after it",
       "",
       kChoice,
       "100 hold ctrl\n1000 move 20 25\n2000 click 20 25\n",
       {"0 text: 一\\", "0 choice: 甲 | 乙", "2 text: 選甲@", "2 exit: end"}},
      // The button wait.
      {"escape at a button wait: -1", "", kButtons, "1000 key escape\n", {"1 text: -1", "1 exit: end"}},
      {"pad start at a button wait: -1", "", kButtons, "1000 pad start\n", {"1 text: -1", "1 exit: end"}},
      {"pageup, wheel, h, ctrl at a button wait: nothing",
       "rlookback\n",
       kButtons,
       "1000 key pageup\n1100 wheel up\n1200 wheel down\n1300 key h\n1400 hold ctrl\n3000 click 120 120\n",
       {"3 text: 7", "3 exit: end"}},
      // The timed wait.
      {"every control at a timed wait: nothing",
       "rlookback\n",
       std::string("一\\\n") + kTimed,
       "100 click 5 5\n500 key escape\n600 key pageup\n700 wheel down\n800 key h\n900 hold ctrl\n",
       {"0 text: 一\\", "2 text: T", "2 exit: end"}},
      // The system menu's screens.
      {"escape cancels the slot list and the yes/no",
       kRmenuSave,
       kPages,
       pages + "1000 rclick 5 5\n1100 advance\n1300 advance\n1500 key escape\n1700 key escape\n" + end_pages,
       {"1 choice: セーブ", "1 menu: save", "1 menu: confirm しおり４にセーブします。よろしいですか？", "1 menu: save",
        "5 text: 四@", "6 exit: end"}},
      {"pageup in the script menu: nothing",
       kRmenuLookback,
       kPages,
       pages + "1000 rclick 5 5\n1200 key pageup\n1500 key escape\n" + end_pages,
       {"1 choice: 戻る | 消す", "5 text: 四@", "6 exit: end"}},
  };
  // The checks below are EXPECT, not ASSERT, so one failing case does not keep the later ones from
  // running.
  for (const Case& c : cases) {
    // Built anew for each case, so that a script or file of one run is not handed on to the next.
    TempGame game;
    // The define lines are joined directly to "game", so they must be empty or end in a newline:
    // "rlookback\n" gives *define, rlookback, game, *start and then the body.
    game.WriteScript("0.txt", "*define\n" + c.define + "game\n*start\n" + c.body);
    // The limit lies well past the last input of the cases. A run still stuck in a wait by then
    // leaves with "exit: until" instead of "exit: end", and since exit is a kind Events keeps, the
    // comparison fails.
    const RunResult r = RunHeadless(game, {"--until", "20000"}, c.input);
    // The lists must be equal in full, so an extra event fails a case just as a missing one does;
    // the cases that expect nothing to happen rest on this.
    EXPECT_EQ(Events(r), Expected(c)) << c.what << "\n" << Joined(Events(r)) << r.errors;
  }
}

}  // namespace
}  // namespace velq::test
