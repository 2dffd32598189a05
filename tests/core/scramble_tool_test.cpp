// The scrambling tool against the loader: a packed game loads the same
// image as its numbered files, and unpacking gives the script back.
#include <cstdlib>
#include <string>

#include "core_test_support.h"

namespace velq::test {
namespace {

// Runs the velq_scramble binary from the folder of VELQ_BINARY as a child process and checks what
// it writes. One game is loaded both as numbered files and packed, the two images are compared,
// and the packed one is played to its end. The other tests turn a packed file back into text and
// check the exit status for help, an empty folder and an unknown option.
const std::filesystem::path kTool = std::filesystem::path(VELQ_BINARY).parent_path() / "velq_scramble";

int Tool(const std::string& args) {
  return std::system((kTool.string() + " " + args + " >/dev/null 2>&1").c_str());
}

std::string Image(CoreRun& run) {
  const auto& text = run.core().script.text;
  return std::string(text.begin(), text.end());
}

void WriteNumberedGame(TempGame& game) {
  // The numbers matter here: sorted as text, 10.txt would come before 2.txt and the image would
  // differ.
  game.WriteScript("0.txt", "*define\r\ngame\r\n*start\r\n");
  game.WriteScript("2.txt", "「こんにちは」\r\ngoto *last");
  game.WriteScript("10.txt", "*last\nend\n");
}

TEST(ScrambleToolTest, PackedGamesLoadTheSameImageAndRun) {
  CoreRun plain;
  WriteNumberedGame(plain.game());
  plain.Load();
  for (const char* mode : {"--sec", "--src"}) {
    CoreRun packed;
    const std::string name = std::string(mode) == "--sec" ? "velq_sec.dat" : "velqsrc.dat";
    ASSERT_EQ(Tool(std::string(mode) + " " + plain.game().dir().string() + " " + (packed.game().dir() / name).string()),
              0);
    EXPECT_EQ(packed.game().ReadBytes(name).find("goto"), std::string::npos);  // not readable as text
    EXPECT_EQ(packed.Guard([&] {
      packed.Load();
      EXPECT_EQ(Image(packed), Image(plain)) << mode;
      ScopedChdir in(packed.game().dir());
      RunInterpreter(packed.engine(), RunMode::kDefine);
      JumpToLabel(packed.engine(), "start");
      RunInterpreter(packed.engine(), RunMode::kGame);
    }),
              ExitReason::kEnd);
    EXPECT_EQ(packed.Lines("text"), std::vector<std::string>{"「こんにちは」"});
  }
}

TEST(ScrambleToolTest, DescrambleGivesTheScriptBack) {
  TempGame game;
  WriteNumberedGame(game);
  ASSERT_EQ(Tool("--sec " + game.dir().string()), 0);  // default output in the folder
  ASSERT_EQ(Tool("--descramble " + (game.dir() / "velq_sec.dat").string() + " " + (game.dir() / "out.txt").string()),
            0);
  // CRs are gone and files are joined with an LF each, hence the empty line after *start. The last
  // file gets none here, since the loader adds that one itself.
  EXPECT_EQ(game.ReadBytes("out.txt"), Sjis("*define\ngame\n*start\n\n「こんにちは」\ngoto *last\n*last\nend\n"));
}

TEST(ScrambleToolTest, UsageAndMissingInput) {
  TempGame empty;
  EXPECT_EQ(Tool("--help"), 0);
  EXPECT_NE(Tool("--sec " + empty.dir().string()), 0);
  EXPECT_NE(Tool("--bogus"), 0);
}

}  // namespace
}  // namespace velq::test
