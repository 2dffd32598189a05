// The game of docs/first-game.md, as shipped in examples/first-game: a
// UTF-8 script played through headless by its own input file of advance
// events, as the page tells an author to do.
#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

TEST(FirstGameTest, UtfEightGamePlaysThroughWithAdvance) {
  TempGame game;
  // The script exactly as an author's editor saved it: UTF-8, not converted.
  game.WriteBytes("0.txt", ReadSource("examples/first-game/0.txt"));
  RunResult r = RunHeadless(game, {"--until", "60000"}, ReadSource("examples/first-game/play.txt"));
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{}) << r.errors;
  EXPECT_EQ(r.Lines("title"), std::vector<std::string>{"はじめてのゲーム"});
  EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{"海へ行く | 山へ行く"});
  // The pointer rests on the second item when the choice's advance comes.
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{
                                 "ある晴れた朝、ミオは駅の前に立っていた。@",
                                 "「今日はどこへ行こうかな。」\\",
                                 "どこへ行く？",
                                 "鳥の声が聞こえる。@",
                                 "「空気がおいしい！」\\",
                                 "おしまい。\\",
                             }));
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
  EXPECT_EQ(r.status, 0);
  // Loading a UTF-8 script says so on standard error, naming the file.
  EXPECT_NE(r.errors.find("UTF-8"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("0.txt"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace velq::test
