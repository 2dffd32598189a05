// Jumps, conditions, skip, gosub and the define-block switches.
#include <string>

#include "core_test_support.h"

namespace velq::test {
namespace {

// Runs small game scripts and reads a numbered variable afterwards to tell which path the
// interpreter took. The table covers conditions, skip, gosub and goto; the tests after it need a
// whole script of their own or engine state set up before the run. Variables start at 0 in each
// fresh CoreRun, and many scripts rely on that instead of setting them.
struct FlowCase {
  const char* name;
  std::string body;  // game statements
  int variable;      // checked after the run ends with `end`
  // An expected 0 means that the statement setting the variable must not have run.
  int32_t expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FlowCase& c, std::ostream* out) {
  *out << c.name;
}

class FlowResultTest : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowResultTest, EndsWithExpectedValue) {
  CoreRun run;
  // Streams the fatal line, so a script that broke off shows its error and not just a wrong exit
  // reason.
  EXPECT_EQ(run.RunGame(GetParam().body), ExitReason::kEnd) << run.Fatal();
  EXPECT_EQ(run.Num(GetParam().variable), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Core, FlowResultTest,
    testing::Values(
        FlowCase{"if_true_jumps", "mov %1, 1\nif %1 == 1 goto *a\nmov %9, 1\n*a\nend", 9, 0},
        FlowCase{"if_false_runs_next_line", "if %1 == 1 goto *a\nmov %9, 1\n*a\nend", 9, 1},
        FlowCase{"if_rest_of_line", "if %1 == 0 mov %3, 4 : mov %9, 7\nend", 9, 7},
        FlowCase{"if_and_fails", "mov %1, 1 : mov %2, 5\nif %1 >= 1 & %2 < 3 mov %3, 1\nend", 3, 0},
        FlowCase{"if_and_and_passes", "mov %1, 1\nif %1 >= 1 && %2 < 3 & %1 = 1 mov %3, 1\nend", 3, 1},
        FlowCase{"notif_both_zero", "notif %1 == 0 & %2 == 0 mov %3, 1\nend", 3, 0},
        FlowCase{"notif_both_nonzero", "mov %1, 1 : mov %2, 2\nnotif %1 == 0 & %2 == 0 mov %3, 1\nend", 3, 1},
        FlowCase{"notif_one_nonzero", "mov %1, 1\nnotif %1 == 0 & %2 == 0 mov %3, 1\nend", 3, 0},
        FlowCase{"not_equal_forms", "if %1 <> 2 inc %3\nif %1 != 2 inc %3\nif %1 <> 0 inc %3\nend", 3, 2},
        FlowCase{"orderings",
                 "mov %1, -1\nif %1 < 0 inc %3\nif %1 <= -1 inc %3\nif %1 > -2 inc %3\nif %1 >= -1 inc %3\n"
                 "if %1 > 0 inc %3\nif %1 == -1 inc %3\nend",
                 3, 5},

        FlowCase{"fchk_not_in_log", "if fchk \"op.bmp\" mov %3, 1\nend", 3, 0},
        FlowCase{"skip_zero", "skip 0 : mov %3, 1\nend", 3, 1},
        FlowCase{"skip_two", "skip 2\nmov %3, 1\nmov %4, 1\nend", 3, 0},
        FlowCase{"skip_one_is_next_line", "skip 1 : mov %3, 9\nmov %4, 1\nend", 4, 1},
        FlowCase{"skip_back", "goto *b\n*a\nmov %3, 1\nend\n*b\nmov %4, 0\nskip -4", 3, 1},
        FlowCase{"gosub_continues_after_label", "gosub *sub : mov %1, %2\nend\n*sub\nmov %2, 6\nreturn", 1, 6},
        FlowCase{"gosub_string_label", "mov $1, \"*Sub\"\ngosub $1\nend\n*sub\nmov %1, 3\nreturn", 1, 3},
        FlowCase{"goto_upper_case", "goto *START2\n*start2\nmov %1, 1\nend", 1, 1}),
    [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// The false condition drops the rest of the line, `end` included, and no line follows.
TEST(FlowTest, FailedIfOnTheLastLineReachesTheEndOfTheScript) {
  CoreRun run;
  EXPECT_EQ(run.Run("*define\ngame\n*start\nif %1 == 1 end"), ExitReason::kFatal);
  EXPECT_EQ(run.Fatal(), "スクリプトエラー: ファイルの終端に達しました。");
}

TEST(FlowTest, FchkAsksTheFileLog) {
  CoreRun run;
  // The log holds names upper-cased; the question is upper-cased too.
  run.engine().persist.file_log.push_back("OP.BMP");
  EXPECT_EQ(run.RunGame("if fchk \"op.bmp\" goto *seen\nend\n*seen\nmov %1, 1\nend"), ExitReason::kEnd);
  // Both branches finish with kEnd, so only %1 tells whether the jump was taken.
  EXPECT_EQ(run.Num(1), 1);
}

TEST(FlowTest, SkipMinusOneOnTheThirdLineGoesToTheSecond) {
  CoreRun run;
  // Line 1 "*define" ... lines counted in the whole image.
  EXPECT_EQ(run.Run("*define\ngame\n*start\ninc %1 : if %1 > 3 end\nskip -1\n"), ExitReason::kEnd);
  EXPECT_EQ(run.Num(1), 4);
}

TEST(FlowTest, GameSelectsTheDefaultFaceAndVersionstrCaptionModeExt) {
  CoreRun run;
  run.engine().text.default_face = Sjis("ＭＳ 明朝");
  EXPECT_EQ(run.Run("*define\nmode_ext\nversionstr \"My Game 1.0\", \"作者\"\ncaption \"題名\"\ngame\n*start\n"
                    "caption \"第一章\"\nend\n"),
            ExitReason::kEnd);
  EXPECT_EQ(run.engine().text.selected_face, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(run.core().version_line1, "My Game 1.0");
  EXPECT_EQ(run.core().version_line2, Sjis("作者"));
  // The define block's caption comes first, then the one set during the game.
  EXPECT_EQ(run.Lines("title"), (std::vector<std::string>{"題名", "第一章"}));
}

// The left-hand alias must be in capitals here: the if_f_word row of the fatal message tests
// expects `if flag == 1` to be an error.
TEST(FlowTest, UpperCaseAliasOnTheLeftAndAnyAliasOnTheRight) {
  CoreRun run;
  EXPECT_EQ(run.Run("*define\nnumalias flag, 1\ngame\n*start\nmov %1, 1\n"
                    "if FLAG == 1 inc %3\nif %1 == flag inc %3\nend\n"),
            ExitReason::kEnd)
      << run.Fatal();
  EXPECT_EQ(run.Num(3), 2);
}

// No script is run, so these are the values a new engine starts with.
TEST(FlowTest, VersionTextDefaults) {
  CoreRun run;
  EXPECT_EQ(run.core().version_line1, "Velquorin Version 1.07b");
  EXPECT_FALSE(run.core().version_line2.empty());
}

}  // namespace
}  // namespace velq::test
