// The branch explorer through its command line: every branch of small
// games with planted faults, loops and rejoining paths, and the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

RunResult Explore(const TempGame& game, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--explore"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(game.dir().string());
  return RunProgram(args, game.dir());
}

// A fatal error behind the third item of the second choice.
constexpr const char* kFaultGame =
    "*define\ngame\n*start\n一行目です。\\\n"
    "select \"あ\", *a, \"い\", *b\n"
    "*a\nＡの道です。\\\nend\n"
    "*b\nselect \"う\", *c, \"え\", *d, \"お\", *e\n"
    "*c\nend\n*d\nend\n"
    "*e\nmov %1, 100%\nend\n";

TEST(ExploreTest, FindsTheFatalErrorAndNamesItsPath) {
  TempGame game;
  game.WriteScript("0.txt", kFaultGame);
  const fs::path report = game.dir() / "report.json";
  RunResult r = Explore(game, {"--report", report.string()});
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.transcript.find("paths: 4"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("0.txt:16: 構文エラー"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("after: \"い\" > \"お\""), std::string::npos) << r.transcript;
  const std::string json = ReadWholeFile(report);
  EXPECT_NE(json.find("\"path\":[{\"text\":\"い\",\"index\":1},{\"text\":\"お\",\"index\":2}]"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"complete\":true"), std::string::npos) << json;
}

TEST(ExploreTest, ALoopBackToAnEarlierChoiceIsExploredOnce) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\n*top\nselect \"まわる\", *again, \"おわる\", *fin\n"
                   "*again\ngoto *top\n*fin\nend\n");
  RunResult r = Explore(game);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.transcript.find("paths: 2 (1 joined an explored state)"), std::string::npos) << r.transcript;
}

// One ending sets a global variable the start looks at: the explorer puts
// the global variables back before each branch, so no path sees what
// another path's ending left, and the game folder gets no file.
TEST(ExploreTest, AGlobalSetByOneEndingDoesNotReachAnotherPath) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\nglobalon\ngame\n*start\nif %200 == 1 goto *secret\n"
                   "select \"一\", *one, \"二\", *two\n"
                   "*one\nmov %200, 1\nend\n*two\nselect \"三\", *three, \"四\", *three\n"
                   "*three\nif %200 == 1 goto *secret\nend\n"
                   "*secret\n秘密の結末\\\nmov %1, 100%\nend\n");
  RunResult r = Explore(game);
  EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_NE(r.transcript.find("*secret"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("秘密の結末"), std::string::npos) << r.transcript;
  EXPECT_FALSE(fs::exists(game.dir() / "gloval.sav"));
}

TEST(ExploreTest, LimitsStopTheWalkAndSaySo) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\nselect \"あ\", *a, \"い\", *b\n*a\nselect \"う\", *c, \"え\", *c\n"
                   "*b\nselect \"お\", *c, \"か\", *d\n*c\nend\n*d\nend\n");
  RunResult all = Explore(game);
  EXPECT_EQ(all.status, 0) << all.transcript;
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  for (const Case& c :
       {Case{{"--max-paths", "2"}, "stopped by --max-paths"}, Case{{"--max-ms", "0"}, "stopped by --max-ms"}}) {
    RunResult r = Explore(game, c.args);
    EXPECT_EQ(r.status, 3) << c.said << r.transcript;
    EXPECT_NE(r.transcript.find(c.said), std::string::npos) << r.transcript;
  }
  EXPECT_EQ(Explore(game, {"--max-paths", "x"}).status, 2);
}

// Each line as first shown: variables expanded, the escapes taken out.
TEST(ExploreTest, LinesListsEveryLineShownOnSomePathOnce) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\nmov $1, \"ミオ\"\nはじめ\\\nselect \"右\", *r, \"左\", *l\n"
                   "*r\n#ff0000右の!w100道@$1と\\\ngoto *fin\n*l\n左の道!sd\\\n*fin\nおわり\\\nend\n");
  const fs::path lines = game.dir() / "lines.txt";
  RunResult r = Explore(game, {"--lines", lines.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ReadWholeFile(lines),
            "0.txt:5\tはじめ\n0.txt:6\t右\n0.txt:6\t左\n0.txt:8\t右の道ミオと\n0.txt:11\t左の道\n0.txt:13\tおわり\n");
}

TEST(ExploreTest, TheDemoHasNoFatalPath) {
  TempGame scratch;  // its own place for the output files
  RunResult r = RunProgram({"--explore", VELQ_DEMO_DIR}, scratch.dir());
  EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_NE(r.transcript.find("fatal errors: 0"), std::string::npos) << r.transcript;
}

}  // namespace
}  // namespace velq::test
