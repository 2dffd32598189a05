// The arrow keys at every screen with a highlight: a choice, the system
// menu, the save and load lists and the yes/no question, played headless
// through the real binary. The first press, moving, stopping at the ends,
// Enter and Space taking the highlight, the mouse taking over and nothing
// highlighted; and a key highlight drawn pixel for pixel as the hover.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "support/test_game.h"

namespace velq::test {
namespace {

// "<ms> <event> <args>" lines, one every 100 ms from `start`.
std::string Events(int start, const std::vector<std::string>& events) {
  std::string out;
  for (const std::string& ev : events) {
    out += std::to_string(start) + " " + ev + "\n";
    start += 100;
  }
  return out;
}

// The transcript lines of the given kinds, in order, without their times.
std::vector<std::string> Story(const RunResult& r,
                               std::initializer_list<std::string> kinds = {"text", "save", "load", "menu", "choice"}) {
  std::vector<std::string> out;
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);) {
    const std::string rest = line.substr(line.find(' ') + 1);
    for (const std::string& kind : kinds)
      if (rest.rfind(kind + ": ", 0) == 0) out.push_back(rest);
  }
  return out;
}

// The picture after `events` (from 500 ms), then a shot.
std::vector<uint8_t> PictureAfter(const std::string& script, const std::vector<std::string>& events,
                                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
  TempGame game;
  game.WriteScript("0.txt", script);
  for (const auto& [name, bytes] : files) {
    game.WriteBytes(name, bytes);
    // The same date in every run: a save slot shows its file's.
    std::filesystem::last_write_time(game.dir() / name,
                                     std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 50)));
  }
  const std::string shot = (game.dir() / "shot.png").string();
  std::vector<std::string> with_shot = events;
  with_shot.push_back("shot " + shot);
  const RunResult r = RunHeadless(game, {"--until", "60000"}, Events(500, with_shot));
  EXPECT_EQ(r.status, 0) << r.errors;
  PngImage image;
  EXPECT_TRUE(image.Load(shot)) << r.transcript;
  return image.rgb;
}

// The picture after `before` then `keys` is the one after `before` then
// `mouse`; where `lit`, it differs from the one after `before` alone
// (something is highlighted). An item lit and put back is not compared
// with the first picture: the hover's redrawing leaves its own edges.
struct SamePicture {
  const char* what;
  std::vector<std::string> keys, mouse;
  bool lit = true;
};

void ExpectSamePictures(const std::string& script, const std::vector<std::string>& before,
                        const std::vector<SamePicture>& cases,
                        const std::vector<std::pair<std::string, std::string>>& files = {}) {
  const std::vector<uint8_t> unlit = PictureAfter(script, before, files);
  for (const SamePicture& c : cases) {
    auto after = [&](const std::vector<std::string>& events) {
      std::vector<std::string> all = before;
      all.insert(all.end(), events.begin(), events.end());
      return PictureAfter(script, all, files);
    };
    const std::vector<uint8_t> by_keys = after(c.keys);
    ASSERT_FALSE(by_keys.empty()) << c.what;
    EXPECT_TRUE(by_keys == after(c.mouse)) << c.what;
    if (c.lit) {
      EXPECT_FALSE(by_keys == unlit) << c.what << ": nothing was highlighted";
    }
  }
}

// Three items at the page start: item i spans rows [16 + 28 i, 44 + 28 i)
// and x (8, 60].
constexpr const char* kThreeWay =
    "*define\nselectcolor #ff0000,#0000ff\ngame\n*start\n"
    "select \"一番\",*a,\"二番\",*b,\"三番\",*c\n"
    "*a\nputtext \"A\"\nend\n*b\nputtext \"B\"\nend\n*c\nputtext \"C\"\nend\n";
constexpr const char *kItem0 = "move 30 30", *kItem1 = "move 30 58", *kItem2 = "move 30 86";

TEST(HighlightKeys, TheArrowsMoveThroughAChoiceAndEnterTakesTheHighlight) {
  const struct Case {
    const char* what;
    std::vector<std::string> events;
    const char* picked;
  } cases[] = {
      {"down first: the first item", {"key down", "key enter"}, "A"},
      {"right first: the first item", {"key right", "key enter"}, "A"},
      {"up first: the last item", {"key up", "key enter"}, "C"},
      {"left first: the last item, Space takes it", {"key left", "key space"}, "C"},
      {"one item a press", {"key down", "key down", "key enter"}, "B"},
      {"back up", {"key down", "key down", "key down", "key up", "key enter"}, "B"},
      {"stops at the last", {"key down", "key down", "key down", "key down", "key down", "key enter"}, "C"},
      {"stops at the first", {"key up", "key up", "key up", "key up", "key enter"}, "A"},
      {"from the item under the mouse", {kItem1, "key down", "key enter"}, "C"},
      {"the mouse takes over", {"key down", kItem2, "key enter"}, "C"},
      {"the mouse moved off: nothing to take", {"key down", "move 300 300", "key enter", "click 30 58"}, "B"},
      {"nothing highlighted: Enter does as before", {"key enter", "key space", "click 30 86"}, "C"},
      {"a click still picks what it is on", {"key down", "click 30 58"}, "B"},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", kThreeWay);
    const RunResult r = RunHeadless(game, {"--until", "60000"}, Events(500, c.events));
    EXPECT_EQ(r.status, 0) << c.what << r.errors;
    EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{"一番 | 二番 | 三番"}) << c.what;
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{c.picked}) << c.what << r.transcript;
  }
}

TEST(HighlightKeys, AKeyHighlightInAChoiceIsTheHoverPixelForPixel) {
  ExpectSamePictures(kThreeWay, {},
                     {
                         {"the first item", {"key down"}, {kItem0}},
                         {"the second, moved onto from the first", {"key down", "key down"}, {kItem0, kItem1}},
                         {"the last", {"key up"}, {kItem2}},
                         {"back to none", {"key down", "move 300 300"}, {kItem0, "move 300 300"}, false},
                     });
}

// The script menu: three items centred, item i from y 212 + 28 i, x from
// 268 to 372.
constexpr const char* kMenuGame =
    "*define\nrmenu \"セーブ\",save,\"ロード\",load,\"リセット\",reset\ngame\n*start\n一@\n二@\nend\n";
const std::string kMenuLine = "choice: セーブ | ロード | リセット";

TEST(HighlightKeys, TheArrowsMoveThroughTheSystemMenu) {
  const std::string confirm_reset = "menu: confirm 終了します。よろしいですか？";
  const struct Case {
    const char* what;
    std::vector<std::string> events;  // after the right click that opens the menu
    std::vector<std::string> shown;   // after the menu's choice line
  } cases[] = {
      {"down first: the first row", {"key down", "key enter", "rclick 10 10"}, {"menu: save"}},
      {"up first: the last row", {"key up", "key enter", "rclick 10 10", "rclick 10 10"}, {confirm_reset, kMenuLine}},
      {"one row a press", {"key down", "key down", "key enter", "rclick 10 10"}, {"menu: load"}},
      {"stops at the last",
       {"key down", "key down", "key down", "key down", "key up", "key enter", "rclick 10 10"},
       {"menu: load"}},
      {"the mouse takes over", {"key down", "move 300 250", "key space", "rclick 10 10"}, {"menu: load"}},
      {"nothing highlighted: Enter does nothing", {"key enter", "rclick 10 10"}, {}},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", kMenuGame);
    std::vector<std::string> events = {"rclick 10 10"};
    events.insert(events.end(), c.events.begin(), c.events.end());
    const RunResult r =
        RunHeadless(game, {"--until", "60000"}, Events(1000, events) + "5000 click 10 10\n6000 click 10 10\n");
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.what << r.transcript;
    std::vector<std::string> story = {"text: 一@", kMenuLine};
    story.insert(story.end(), c.shown.begin(), c.shown.end());
    story.push_back("text: 二@");
    EXPECT_EQ(Story(r), story) << c.what << r.transcript;
  }
}

TEST(HighlightKeys, AKeyHighlightInTheSystemMenuIsTheHoverPixelForPixel) {
  ExpectSamePictures(kMenuGame, {"rclick 10 10"},
                     {
                         {"the first row", {"key down"}, {"move 300 220"}},
                         {"the second, from the first", {"key down", "key down"}, {"move 300 220", "move 300 250"}},
                         {"the last", {"key up"}, {"move 300 280"}},
                     });
}

// A save list of nine slots, slot i from y 156 + 28 i (x 99 to 541); the
// answers "はい" from x 216 and "いいえ" from x 372, both from y 268.
constexpr const char* kSaveGame = "*define\ngame\n*start\nsystemcall save\nputtext \"後\"\nend\n";

std::string AskToSave(int slot) {
  return "menu: confirm しおり" + std::string("１２３４５６７８９").substr(3 * static_cast<size_t>(slot - 1), 3) +
         "にセーブします。よろしいですか？";
}

TEST(HighlightKeys, TheArrowsMoveThroughTheSlotsAndTheQuestion) {
  const struct Case {
    const char* what;
    std::vector<std::string> events;
    std::vector<std::string> shown;  // after the slot list's line
  } cases[] = {
      {"down first: slot 1, then down first: yes",
       {"key down", "key enter", "key down", "key enter"},
       {AskToSave(1), "save: 1"}},
      {"up first: slot 9, then up first: no, back to the list",
       {"key up", "key enter", "key up", "key enter", "rclick 10 10"},
       {AskToSave(9), "menu: save"}},
      {"one slot a press",
       {"key down", "key down", "key down", "key enter", "key right", "key space"},
       {AskToSave(3), "save: 3"}},
      {"up and down go both ways",
       {"key up", "key up", "key down", "key up", "key up", "key enter", "key left", "key enter", "rclick 10 10"},
       {AskToSave(7), "menu: save"}},
      {"the slots stop at the first",
       {"key down", "key up", "key up", "key enter", "key down", "key enter"},
       {AskToSave(1), "save: 1"}},
      {"the slots stop at the last",
       {"key down", "key down", "key down", "key down", "key down", "key down", "key down", "key down", "key down",
        "key down", "key down", "key enter", "key down", "key enter"},
       {AskToSave(9), "save: 9"}},
      {"left and right go between the answers and stop",
       {"key down", "key enter", "key right", "key right", "key right", "key enter", "rclick 10 10"},
       {AskToSave(1), "menu: save"}},
      {"so do up and down",
       {"key down", "key enter", "key up", "key up", "key down", "key up", "key enter"},
       {AskToSave(1), "save: 1"}},
      {"the mouse takes over in the list",
       {"key down", "move 300 200", "key enter", "key down", "key enter"},
       {AskToSave(2), "save: 2"}},
      {"the mouse takes over in the question",
       {"key down", "key enter", "key down", "move 400 275", "key enter", "rclick 10 10"},
       {AskToSave(1), "menu: save"}},
      {"the mouse moved off the answers: Enter does nothing",
       {"key down", "key enter", "key down", "move 300 400", "key enter", "rclick 10 10", "rclick 10 10"},
       {AskToSave(1), "menu: save"}},
      {"the mouse then the keys",
       {"move 300 160", "key down", "key enter", "move 230 275", "key right", "key left", "key enter"},
       {AskToSave(2), "save: 2"}},
      {"nothing highlighted: Enter and Space do nothing", {"key enter", "key space", "rclick 10 10"}, {}},
      {"a click still takes what it is on", {"key down", "click 300 188", "click 230 275"}, {AskToSave(2), "save: 2"}},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", kSaveGame);
    const RunResult r = RunHeadless(game, {"--until", "60000"}, Events(500, c.events));
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.what << r.transcript;
    std::vector<std::string> story = {"menu: save"};
    story.insert(story.end(), c.shown.begin(), c.shown.end());
    story.push_back("text: 後");
    EXPECT_EQ(Story(r), story) << c.what << r.transcript;
  }
}

// Saved into slot 2 and loaded from it with the keys alone: in the load
// list the empty slot 1 is refused to Enter and Space as to a click. The
// load brings the play back to the save, which is cancelled the second time.
TEST(HighlightKeys, AGameIsSavedAndLoadedWithTheKeysAndAnEmptySlotIsRefused) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\nsystemcall save\nif %200 == 1 goto *done\nmov %200,1\n"
                   "systemcall load\n*done\nputtext \"後\"\nend\n");
  const RunResult r = RunHeadless(
      game, {"--until", "60000"},
      Events(500, {"key down", "key down", "key enter", "key down", "key enter",               // save into slot 2
                   "key down", "key enter", "key space", "key down", "key space", "key down",  // refused, then slot 2
                   "key enter", "rclick 10 10"}));
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  EXPECT_EQ(Story(r), (std::vector<std::string>{"menu: save", AskToSave(2), "save: 2", "menu: load",
                                                "menu: confirm しおり２をロードします。よろしいですか？", "load: 2",
                                                "menu: save", "text: 後"}))
      << r.transcript;
}

TEST(HighlightKeys, AKeyHighlightInTheSlotsAndTheQuestionIsTheHoverPixelForPixel) {
  const std::vector<std::pair<std::string, std::string>> kept = {{"save2.dat", "x"}};  // slot 2 in the normal colour
  ExpectSamePictures(
      kSaveGame, {},
      {
          {"an empty slot", {"key down"}, {"move 300 160"}},
          {"a kept slot, from the one before", {"key down", "key down"}, {"move 300 160", "move 300 188"}},
          {"the last slot", {"key up"}, {"move 300 390"}},
      },
      kept);
  ExpectSamePictures(kSaveGame, {"click 300 160"},
                     {
                         {"yes", {"key down"}, {"move 230 275"}},
                         {"no, from yes", {"key down", "key right"}, {"move 230 275", "move 400 275"}},
                     },
                     kept);
}

// Space or Enter on a screen where they do nothing leave no click behind:
// the click wait the menu was opened from still waits for its own.
TEST(HighlightKeys, EnterWithNothingHighlightedLeavesNoClickForTheGame) {
  TempGame game;
  game.WriteScript("0.txt", "*define\nrmenu \"セーブ\",save\ngame\n*start\n一@\n二@\nend\n");
  // The one item spans y [240, 268), x [281, 359).
  const RunResult r = RunHeadless(game, {"--until", "60000"},
                                  Events(1000, {"rclick 10 10", "click 300 250", "key enter", "rclick 10 10"}) +
                                      "3000 click 10 10\n4000 click 10 10\n");
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  std::string second;
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" text: 二@") != std::string::npos) second = line;
  ASSERT_FALSE(second.empty()) << r.transcript;
  EXPECT_GE(std::stoi(second), 3000) << "the page went on without a click:\n" << r.transcript;
}

}  // namespace
}  // namespace velq::test
