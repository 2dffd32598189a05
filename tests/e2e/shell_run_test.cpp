// Whole runs through the command line: how a run starts, resets, restarts
// and ends, and what the transcript and exit status say about it.
#include <gtest/gtest.h>

#include "support/sound_fixtures.h"
#include "support/test_game.h"

namespace velq {
namespace {

using test::RunHeadless;
using test::TempGame;

// The last transcript line without its time: "<kind>: <payload>".
std::string LastLine(const std::string& transcript) {
  // Finds the end of the last line that has text, skipping trailing newlines. Empty input, or
  // newlines alone, gives an empty string.
  size_t end = transcript.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  size_t start = transcript.rfind('\n', end);
  // With a single line there is no earlier newline, and the line starts at 0. The substring runs
  // to the end of the transcript, so the next step cuts the trailing newlines off again.
  std::string line = transcript.substr(start == std::string::npos ? 0 : start + 1);
  line.resize(line.find_last_not_of('\n') + 1);
  // Drops everything up to the first space: "120 exit: end" becomes "exit: end". A line with no
  // space comes back whole, because npos + 1 wraps to 0.
  return line.substr(line.find(' ') + 1);
}

TEST(ShellRun, LocalsSetInTheDefineBlockAreClearedGlobalsKept) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\nmov %1, 5\nmov %300, 7\nmov $2, \"x\"\nmov $250, \"g\"\ngame\n"
                   "*start\n%1、%300／$2／$250\nend\n");
  auto r = RunHeadless(game);
  EXPECT_EQ(r.status, 0) << r.errors;
  // %1 is back to 0 and $2 is empty, which leaves the two slashes side by side; %300 and $250 keep
  // their values from the define block.
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"０、７／／g"}));
  EXPECT_EQ(LastLine(r.transcript), "exit: end");
}

TEST(ShellRun, ResetClearsLocalsAndContinuesAtStart) {
  TempGame game;
  // %250 survives each reset and counts the passes, while %3 is set to 9 after it is shown and
  // must read 0 again on the next pass. On the third pass %250 goes from 2 to 3, the condition
  // fails and the script ends.
  game.WriteScript("0.txt", "*define\ngame\n*start\n%250、%3\ninc %250\nmov %3, 9\nif %250 < 3 reset\nend\n");
  auto r = RunHeadless(game);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"０、０", "１、０", "２、０"}));
}

// The last script loops forever with no wait, so only the time limit can stop it, and that counts
// as a normal end with status 0.
TEST(ShellRun, ExitStatusAndReasonForEachEnd) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> args;
    int status;
    std::string last_line;
  } cases[] = {
      {"end", "*define\ngame\n*start\nend\n", {}, 0, "exit: end"},
      {"fatal", "*define\ngame\n*start\nbogus\n", {}, 1, "exit: fatal"},
      {"fatal in the define block", "*define\nbg black\ngame\n*start\nend\n", {}, 1, "exit: fatal"},
      {"no start label", "*define\ngame\n", {}, 1, "exit: fatal"},
      {"until", "*define\ngame\n*start\n*loop\ngoto *loop\n", {"--until", "2"}, 0, "exit: until"},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", c.script);
    auto r = RunHeadless(game, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.transcript << r.errors;
    EXPECT_EQ(LastLine(r.transcript), c.last_line) << c.name;
  }
}

TEST(ShellRun, FatalErrorShowsItsBoxBeforeTheEnd) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nbogus\n");
  auto r = RunHeadless(game);
  // Whole lists are compared, so the message must appear exactly once as a box and once as the
  // fatal line.
  EXPECT_EQ(r.Lines("box"), (std::vector<std::string>{"構文エラー: 不正な命令\"bogus\"です。"}));
  EXPECT_EQ(r.Lines("fatal"), (std::vector<std::string>{"構文エラー: 不正な命令\"bogus\"です。"}));
}

TEST(ShellRun, RandomNumbersRepeatFromRunToRun) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nrnd %1, 30000\nrnd %2, 30000\nrnd %3, 30000\n%1、%2、%3\nend\n");
  auto first = RunHeadless(game);
  auto second = RunHeadless(game);
  // Two runs that both failed early could have equal transcripts, so the text must be there before
  // they are compared.
  ASSERT_EQ(first.Lines("text").size(), 1u) << first.transcript << first.errors;
  EXPECT_EQ(first.transcript, second.transcript);
}

TEST(ShellRun, ScreenshotIsWrittenEvenWhenNothingWasDrawn) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  const std::string shot = (game.dir() / "out" / "final.png").string();
  // The folder is made here, so the test does not depend on the program creating it.
  std::filesystem::create_directories(game.dir() / "out");
  auto r = RunHeadless(game, {"--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.errors;
  test::PngImage png;
  ASSERT_TRUE(png.Load(shot));
  // Checks both sides in one number: 640 * 1000 + 480.
  EXPECT_EQ(png.width * 1000 + png.height, 640480);
  EXPECT_EQ(png.At(320, 240), 0x000000u);
}

TEST(ShellRun, TheCloseBoxAsksFirst) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nあ\\\nい\\\nend\n");
  // No: the game goes on and ends by itself. Yes (or unanswered): it ends there.
  auto no = RunHeadless(game, {}, "100 answer no\n100 close\n300 click 5 5\n600 click 5 5\n");
  EXPECT_EQ(no.status, 0) << no.errors;
  EXPECT_EQ(no.Lines("box"), (std::vector<std::string>{"終了確認: 終了しますか？"}));
  // Both pages appear because the refused close leaves the game running and the two later clicks
  // turn them.
  EXPECT_EQ(no.Lines("text").size(), 2u) << no.transcript;
  EXPECT_EQ(LastLine(no.transcript), "exit: end");
  auto yes = RunHeadless(game, {}, "100 close\n");
  EXPECT_EQ(yes.status, 0) << yes.errors;
  // With no answer queued the box closes the game on its first page, so the second is never shown.
  EXPECT_EQ(yes.Lines("text").size(), 1u) << yes.transcript;
  EXPECT_EQ(LastLine(yes.transcript), "exit: close");
}

TEST(ShellRun, ALongTimedWaitIsNotMistakenForMissingInput) {
  TempGame game;
  // Fifteen minutes with no input event; the run must still reach the text and end with 0, not
  // with the status 3 of a game that waits for a click.
  game.WriteScript("0.txt", "*define\ngame\n*start\nwait 900000\nあ\nend\n");
  auto r = RunHeadless(game);
  EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"あ"}));
  EXPECT_EQ(LastLine(r.transcript), "exit: end");
}

TEST(ShellRun, AGameWaitingForClicksThatNeverComeEndsWithNoInput) {
  // Music coming round again and the CD reporting its end are no player:
  // a game waiting with looping music must end too, not play forever.
  for (const char* script :
       {"*define\ngame\n*start\nあ\\\nend\n", "*define\ngame\n*start\nplay \"bgm.mid\"\nあ\\\nend\n"}) {
    TempGame game;
    // Written for both scripts, though only the second plays it.
    game.WriteBytes("bgm.mid", test::TinyMidi(2, 150));
    game.WriteScript("0.txt", script);
    auto r = RunHeadless(game);
    EXPECT_EQ(r.status, 3) << script << r.errors;
    EXPECT_EQ(LastLine(r.transcript), "exit: no input") << script;
  }
}

TEST(ShellRun, UsageErrorsExitWithTwo) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  // The value must be plain digits that fit in 32 bits: 4294967296 is one too many, and the
  // longest would overflow 64 bits as well. The largest value allowed, 4294967295, is tried below.
  for (const char* until : {"x", "", "-5", "+5", "4294967296", "99999999999999999999"})
    EXPECT_EQ(RunHeadless(game, {"--until", until}).status, 2) << until;
  EXPECT_EQ(RunHeadless(game, {"--until", "4294967295"}).status, 0);
  EXPECT_EQ(RunHeadless(game, {"--bogus"}).status, 2);
  // An unknown event in the input file counts as a usage error too.
  EXPECT_EQ(RunHeadless(game, {}, "10 dance\n").status, 2);
}

TEST(ShellRun, VersionIsTheProjectVersion) {
  TempGame game;
  const auto r = RunHeadless(game, {"--version"});
  EXPECT_EQ(r.status, 0);
  // An exact match, so no transcript line of the game may appear beside the version.
  EXPECT_EQ(r.transcript, std::string("velquorin ") + VELQ_VERSION + "\n");
}

}  // namespace
}  // namespace velq
