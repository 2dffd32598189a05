// Plays tests/games/choices_all headless through the real binary, once for
// every branch: each run's choices and the lines of its path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_game.h"

namespace velq::test {
namespace {

// Rows at the page start: item i at y 16 + 28 i, so y 30 picks the first
// item, 58 the second and 86 the third. Every text page ends in a click.
std::string Clicks(std::initializer_list<int> rows) {
  std::string input;
  int ms = 1000;
  for (int row : rows) {
    input += std::to_string(ms) + " click 40 " + std::to_string(30 + 28 * row) + "\n";
    ms += 1000;
  }
  return input;
}

TEST(BranchingGame, EveryBranchPlaysToTheEnd) {
  const struct Case {
    std::initializer_list<int> rows;
    std::vector<std::string> texts;
  } cases[] = {
      {{0, 0, 0, 0, 0}, {"森に着いた。\\", "泉が光った。\\", "森を出た。\\", "終わり%10"}},
      {{0, 0, 1, 0, 0}, {"森に着いた。\\", "木が揺れた。\\", "森を出た。\\", "終わり%10"}},
      {{1, 0, 0, 0}, {"町に着いた。\\", "店で買い物をした。\\", "終わり%10"}},
      {{1, 0, 1, 0}, {"町に着いた。\\", "宿で眠った。\\", "終わり%10"}},
      {{1, 0, 2, 0}, {"町に着いた。\\", "町を去った。\\", "終わり%10"}},
  };
  const std::string script = ReadSource("tests/games/choices_all/0.txt");
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", script);
    const RunResult r = RunHeadless(game, {"--until", "60000"}, Clicks(c.rows));
    ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript << r.errors;
    std::vector<std::string> texts = r.Lines("text");
    ASSERT_FALSE(texts.empty());
    // The last line shows %10 expanded: which spring or tree was seen.
    const std::string last = texts.back();
    texts.back() = "終わり%10";
    EXPECT_EQ(texts, c.texts) << r.transcript;
    const char* seen = c.texts[1] == "泉が光った。\\"   ? "終わり１"
                       : c.texts[1] == "木が揺れた。\\" ? "終わり２"
                                                        : "終わり０";
    EXPECT_EQ(last, seen);
    EXPECT_EQ(r.Lines("choice")[0], "森へ行く | 町へ行く");
  }
}

}  // namespace
}  // namespace velq::test
