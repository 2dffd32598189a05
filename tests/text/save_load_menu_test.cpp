// The save and load slot lists and the confirmation: the slot labels and
// their dates, the colours of kept and empty slots, and what each answer
// writes.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/test_game.h"
#include "text/system_menu.h"

namespace velq::test {
namespace {

TEST(SaveLoadMenu, SlotLabelsLineUpTheirNumbersAndShowTheDateFullWidth) {
  EngineFixture f;
  f.engine().text.save_names.slot_word = Sjis("しおり");
  const struct Case {
    int32_t index, slots;
    std::optional<LocalFileTime> when;
    const char* label;
  } cases[] = {
      {2, 9, LocalFileTime{1, 3, 9, 5}, "しおり３　　１月　３日　９時０５分"},
      {2, 12, std::nullopt, "しおり　３　－－－－－－－－－－－－"},
      {11, 12, LocalFileTime{12, 31, 23, 59}, "しおり１２　１２月３１日２３時５９分"},
      {0, 20, LocalFileTime{10, 10, 0, 0}, "しおり　１　１０月１０日　０時００分"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8FromSjis(SlotLabel(f.engine(), c.index, c.slots, c.when)), c.label) << c.index << " of " << c.slots;
}

TEST(SaveLoadMenu, ASlotsDateIsItsFilesTimeInLocalTime) {
  const char* old = std::getenv("TZ");
  const std::string saved_tz = old ? old : "";
  setenv("TZ", "JST-9", 1);
  tzset();
  TempGame game;
  game.WriteBytes("save3.dat", "x");
  const std::string path = (game.dir() / "save3.dat").string();
  const timeval times[2] = {{1767398700, 0}, {1767398700, 0}};  // 2026-01-03 00:05 UTC
  ASSERT_EQ(utimes(path.c_str(), times), 0);
  {
    ScopedChdir in(game.dir());
    const std::optional<LocalFileTime> when = GameFileTime("", "save3.dat");
    ASSERT_TRUE(when);
    EXPECT_EQ(Utf8FromSjis(SlotDate(*when)), "　１月　３日　９時０５分");
    EXPECT_FALSE(GameFileTime("", "save4.dat"));
  }
  if (old)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Pixels of exactly `color` in a rectangle.
int Count(const PngImage& image, uint32_t color, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += image.At(x, y) == color;
  return n;
}

TEST(SaveLoadMenu, KeptSlotsAreInTheNormalColourEmptyOnesInTheirOwn) {
  TempGame game;
  game.WriteScript("0.txt", "*define\nmenuselectcolor #ff0000,#00ff00,#0000ff\ngame\n*start\nsystemcall save\nend\n");
  game.WriteBytes("save2.dat", "x");  // only its date matters to the list
  const std::string shot = (game.dir() / "list.png").string(), over = (game.dir() / "over.png").string();
  const RunResult r =
      RunHeadless(game, {"--until", "60000"},
                  "1000 shot " + shot + "\n1100 move 300 216\n1200 shot " + over + "\n1300 rclick 10 10\n");
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  PngImage image;
  ASSERT_TRUE(image.Load(shot));
  // Slot i of nine: y from 156 + 28 i, 26 high; the labels from x 99.
  auto slot = [&](int i, uint32_t color) { return Count(image, color, 99, 156 + 28 * i, 442, 26); };
  EXPECT_GT(slot(0, 0x0000FF), 20);
  EXPECT_EQ(slot(0, 0x00FF00), 0);
  EXPECT_GT(slot(1, 0x00FF00), 20);
  EXPECT_EQ(slot(1, 0x0000FF), 0);
  ASSERT_TRUE(image.Load(over));
  EXPECT_GT(slot(2, 0xFF0000), 20);  // slot 3 under the pointer: highlighted
  EXPECT_EQ(slot(2, 0x0000FF), 0);
  EXPECT_GT(slot(1, 0x00FF00), 20);  // and no other
  EXPECT_EQ(Count(image, 0xFF0000, 0, 0, 640, 480), slot(2, 0xFF0000));
}

// Slot 1 and the answers: "はい" from x 216, "いいえ" from x 372, y 268.
TEST(SaveLoadMenu, OnlyAYesWritesOrLoadsAndAnEmptySlotCannotBeLoaded) {
  const struct Case {
    const char* call;
    const char* events;
    std::vector<std::string> menus;
    bool saved;
  } cases[] = {
      {"save", "click 300 160\nclick 230 275\n", {"save", "confirm しおり１にセーブします。よろしいですか？"}, true},
      {"save",
       "click 300 160\nclick 400 275\nrclick 10 10\n",
       {"save", "confirm しおり１にセーブします。よろしいですか？", "save"},
       false},
      {"save",  // a right click at the question goes back to the list
       "click 300 160\nrclick 10 10\nrclick 10 10\n",
       {"save", "confirm しおり１にセーブします。よろしいですか？", "save"},
       false},
      {"save", "click 600 160\nrclick 10 10\n", {"save"}, false},  // beside the list: nothing
      {"load", "click 300 160\nrclick 10 10\n", {"load"}, false},  // empty: refused
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\ngame\n*start\nsystemcall ") + c.call + "\nend\n");
    std::string input;
    int at = 1000;
    for (size_t from = 0, to; (to = std::string_view(c.events).find('\n', from)) != std::string_view::npos;
         from = to + 1, at += 100)
      input += std::to_string(at) + " " + std::string(c.events + from, to - from) + "\n";
    const RunResult r = RunHeadless(game, {"--until", "60000"}, input);
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.events << r.transcript;
    EXPECT_EQ(r.Lines("menu"), c.menus) << c.events;
    EXPECT_EQ(std::filesystem::exists(game.dir() / "save1.dat"), c.saved) << c.events;
    EXPECT_EQ(r.Lines("save").size(), c.saved ? 1u : 0u) << c.events;
  }
}

}  // namespace
}  // namespace velq::test
