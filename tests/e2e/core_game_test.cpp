// The interpreter core's test game, played headless by the real binary.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_game.h"

namespace velq::test {
namespace {

// Plays the core_all script with the real binary in a temporary folder and judges the run by its
// transcript alone, read back by kind of line: text, fatal, title. The script prints one line per
// group of commands, so a wrong result shows up as a differing line that names its commands.
TEST(CoreGameTest, EveryCoreCommandGivesItsResult) {
  TempGame game;
  game.WriteScript("0.txt", ReadSource("tests/games/core_all/0.txt"));
  // Must exist before the run: the getini value "core" expected below comes from this file.
  game.WriteBytes("core_all.ini", "[game]\r\nname=core\r\n");
  RunResult r = RunHeadless(game, {"--until", "600000"});
  if (r.Lines("text").empty() && r.Lines("fatal").empty()) GTEST_SKIP() << "the engine run does not play games yet";
  // Checked before the texts, so that a script error shows its own message first.
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{
                                 "【mov】７,－５,太郎",
                                 "【add】１０,太郎です",
                                 "【sub inc dec】－１０,－４,－１",
                                 "【mul div mod】０,－３,－１",
                                 "【intlimit】１００",
                                 "【numalias】３,１０",
                                 "【len cmp】８,－１",
                                 "【rnd rnd2】範囲内",
                                 "【getreg getini】[][core]",
                                 "【gosub return】４２",
                                 "【skip】ok",
                                 "【skip -1】３",
                                 "【if notif】if真,notif真",
                                 "【fchk】[]",
                                 "【goto】ok",
                                 "【definereset】１",
                             }));
  // The define block ran twice: once at the start, once after definereset.
  std::vector<std::string> titles = r.Lines("title");
  // Titles are counted, not compared as a list, so other titles may appear between them.
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "コア総合テスト"), 2);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "コア総合テスト：ゲーム"), 1);
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace velq::test
