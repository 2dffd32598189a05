// The player's controls that need more than the table of waits: auto-forward
// on the virtual clock, the lookback paged through every page on a game with
// no arrow pictures (and its own arrows drawn), the screenshot key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

// The time of each transcript line of `kind` whose payload starts with `prefix`.
std::vector<long> TimesOf(const RunResult& r, const std::string& kind, const std::string& prefix = "") {
  std::vector<long> out;
  std::istringstream lines(r.transcript);
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (line.compare(blank + 1, kind.size() + 2, kind + ": ") == 0 &&
        line.compare(blank + 3 + kind.size(), prefix.size(), prefix) == 0)
      out.push_back(std::stol(line.substr(0, blank)));
  }
  return out;
}

// Text at speed 0 (instant): 5 characters, then 40, then 3, then 2.
TEST(AutoForward, EachWaitEndsAfterTheLongerOf1500msAnd60msACharacter) {
  TempGame game;
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "ア";
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\ntextspeed 0\nあいうえお@\n" + forty + "@\nかきく@\nけこ@\n終@\nend\n");
  // A at 1000 during the first wait: it counts from then, not from the
  // wait's start. The third wait is clicked early; A again at the fourth
  // turns it off, and the last waits for a click.
  const RunResult r = RunHeadless(game, {"--until", "30000"},
                                  "1000 key a\n5400 click 5 5\n6000 key a\n9000 click 5 5\n20000 click 5 5\n");
  const std::vector<long> waits = TimesOf(r, "wait", "click"), texts = TimesOf(r, "text");
  ASSERT_EQ(texts.size(), 5u) << r.transcript;
  ASSERT_EQ(waits.size(), 5u) << r.transcript;
  EXPECT_EQ(texts[1], 1000 + 1500) << r.transcript;         // 5 characters: the least pause, from the key
  EXPECT_EQ(texts[2] - waits[1], 40 * 60) << r.transcript;  // 40 characters: 2400 ms
  EXPECT_EQ(texts[3], 5400) << r.transcript;                // a click still ends it at once
  EXPECT_EQ(texts[4], 9000) << r.transcript;                // off again: the click it waited for
  EXPECT_EQ(TimesOf(r, "exit", "end"), std::vector<long>{20000});
}

// The lookback colour, whole (the pointer on the arrow) and at 60%.
constexpr uint32_t kLit = 0x00FF80, kDim = ((0xFF * 3 / 5) << 8) | (0x80 * 3 / 5);

TEST(Lookback, PagesThroughEveryPageByKeysAndWheelAndDrawsItsOwnArrows) {
  TempGame game;
  std::string body;
  for (const char* page : {"一", "二", "三", "四", "五"}) body += std::string("頁") + page + "\\\n";
  game.WriteScript("0.txt", "*define\nrlookback\nlookbackcolor #00ff80\ngame\n*start\n" + body + "終わり@\nend\n");
  std::string input;
  for (int i = 0; i < 5; ++i) input += std::to_string(100 * (i + 1)) + " click 300 240\n";
  const std::string dir = game.dir().string();
  input += "1000 key pageup\n1050 shot " + dir + "/newest.png\n";
  input += "1100 wheel up\n1200 key pageup\n1300 wheel up\n1400 key pageup\n1450 shot " + dir + "/oldest.png\n";
  input += "1500 key pageup\n";  // the oldest: no further
  input += "1600 move 300 400\n1650 shot " + dir + "/lit.png\n";
  input += "1700 wheel down\n1800 key pagedown\n1900 wheel down\n2000 key pagedown\n2100 wheel down\n";
  input += "3000 click 300 240\n";
  const RunResult r = RunHeadless(game, {"--until", "10000"}, input);
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  EXPECT_EQ(r.Lines("menu"),
            (std::vector<std::string>{"lookback 5/5", "lookback 4/5", "lookback 3/5", "lookback 2/5", "lookback 1/5",
                                      "lookback 2/5", "lookback 3/5", "lookback 4/5", "lookback 5/5"}));
  EXPECT_EQ(TimesOf(r, "text", "終わり"), std::vector<long>{500});
  EXPECT_EQ(TimesOf(r, "exit", "end"), std::vector<long>{3000});  // closed past the newest, then clicked on
  // The window is the whole screen: the up arrow is drawn in the 24 x 24
  // cell at (615, 0), the down arrow in the one at (615, 456), their
  // points at the middle column 628.
  PngImage image;
  ASSERT_TRUE(image.Load(dir + "/newest.png"));
  EXPECT_EQ(image.At(628, 15), kDim);   // up, dim
  EXPECT_EQ(image.At(628, 4), kDim);    // its point
  EXPECT_NE(image.At(618, 4), kDim);    // beside the point: no arrow
  EXPECT_NE(image.At(628, 462), kDim);  // no down arrow on the newest page
  EXPECT_NE(image.At(628, 462), kLit);
  ASSERT_TRUE(image.Load(dir + "/oldest.png"));
  EXPECT_EQ(image.At(628, 462), kDim);  // down only
  EXPECT_EQ(image.At(628, 475), kDim);
  EXPECT_NE(image.At(628, 15), kDim);
  ASSERT_TRUE(image.Load(dir + "/lit.png"));
  EXPECT_EQ(image.At(628, 462), kLit);  // the pointer in the bottom third: the down arrow lit
  EXPECT_NE(image.At(628, 15), kLit);
}

TEST(Screenshot, F12WritesThePictureIntoThePicturesFolder) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nあ@\nend\n");
  const std::filesystem::path pictures = game.dir() / "pictures";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  const RunResult r = RunHeadless(game, {"--until", "10000"}, "1000 key f12\n1100 key f12\n5000 click 5 5\n");
  unsetenv("XDG_PICTURES_DIR");
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript << r.errors;
  const std::vector<std::string> said = r.Lines("screenshot");
  ASSERT_EQ(said.size(), 2u) << r.transcript;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(pictures / "Velquorin")) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 2u);  // two in one second: the second gets a number
  for (const std::string& path : said) {
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(std::filesystem::path(path).parent_path(), pictures / "Velquorin");
    PngImage image;
    ASSERT_TRUE(image.Load(path));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
  }
  // The title bar says so, and is given back after a few seconds.
  EXPECT_EQ(TimesOf(r, "title"), (std::vector<long>{1000, 1100, 4100})) << r.transcript;
}

TEST(Help, ListsTheControlsAndTheirInputLines) {
  TempGame scratch;
  const RunResult r = RunProgram({"--help"}, scratch.dir());
  EXPECT_EQ(r.status, 0);
  for (const char* said : {"Escape/right click", "Page Up/wheel up", "Ctrl held skip", "A auto-forward", "F11", "F12",
                           "Ctrl+Q", "F1 the list", "Gamepad:", "wheel up|down", "hold ctrl|rb", "pad a|b"})
    EXPECT_NE(r.transcript.find(said), std::string::npos) << said;
}

}  // namespace
}  // namespace velq::test
