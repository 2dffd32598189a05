// The main loop: statements, text-line assembly, the trap, the snapshot
// hook and the dispatcher's reset and phase rules.
#include <optional>
#include <string>

#include "core/command_table.h"
#include "core/commands.h"
#include "core/readers.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

TEST(InterpreterTest, TextLinesExpandVariablesInFullWidth) {
  CoreRun run;
  EXPECT_EQ(run.RunGame("mov %1, 120 : mov $1, \"太郎\" : mov %2, -7 : mov %3, 0 : mov %4, -2147483648\n"
                        "$1 は%1 点\n"
                        "「%2」「%3」「%4」\n"
                        "!w%5と!s%1\n"
                        "end"),
            ExitReason::kEnd)
      << run.Fatal();
  EXPECT_EQ(run.Lines("text"),
            (std::vector<std::string>{"太郎は１２０点", "「－７」「０」「－２１４７４８３６４８」", "!w%5と!s%1"}));
}

TEST(InterpreterTest, FullWidthNumberForm) {
  char out[24];
  const std::pair<int32_t, std::string> cases[] = {{0, "０"},
                                                   {120, "１２０"},
                                                   {-5, "－５"},
                                                   {1000000000, "１０００００００００"},
                                                   {INT32_MAX, "２１４７４８３６４７"},
                                                   {INT32_MIN, "－２１４７４８３６４８"}};
  for (const auto& [value, utf8] : cases)
    EXPECT_EQ(Utf8FromSjis(std::string(out, AppendFullWidthNumber(value, out))), utf8) << value;
}

TEST(InterpreterTest, StatementsSeparatorsLabelsAndComments) {
  CoreRun run;
  EXPECT_EQ(run.RunGame("mov %1,1:mov %2,2 ; mov %3, 3\n"
                        "mov %4, 5 6\n"
                        "goto *over\n"
                        "*skipped : mov %5, 1\n"
                        "*over\n"
                        "goto *inline\n"
                        "*inline : mov %6, 1\n"
                        "  Goto *done\n"
                        "*done\tend"),
            ExitReason::kEnd)
      << run.Fatal();
  EXPECT_EQ(run.Num(1), 1);
  EXPECT_EQ(run.Num(2), 2);
  EXPECT_EQ(run.Num(3), 0);  // after `;` is a comment
  EXPECT_EQ(run.Num(4), 5);
  EXPECT_EQ(run.Lines("text"), std::vector<std::string>{"6"});  // what is left after a command is the next statement
  // A label line reached from above is skipped whole; reached by a jump,
  // the rest of it runs.
  EXPECT_EQ(run.Num(5), 0);
  EXPECT_EQ(run.Num(6), 1);
}

TEST(InterpreterTest, TextOnTheLastLineIsShownBeforeTheEndOfScriptError) {
  CoreRun run;
  EXPECT_EQ(run.RunGame("おわり"), ExitReason::kFatal);
  EXPECT_EQ(run.Lines("text"), std::vector<std::string>{"おわり"});
  EXPECT_EQ(run.Fatal(), "スクリプトエラー: ファイルの終端に達しました。");
}

TEST(InterpreterTest, TextLineOf503BytesFits) {
  CoreRun run;
  EXPECT_EQ(run.RunGame(std::string(503, '1') + "\nend"), ExitReason::kEnd) << run.Fatal();
  EXPECT_EQ(run.Lines("text").at(0).size(), 503u);
}

TEST(InterpreterTest, DefineModeReturnsAfterGameAndRestartFlagEndsTheGameLoop) {
  CoreRun run;
  EXPECT_EQ(run.Run("*define\nmov %300, 1\ngame\nmov %300, 2\n*start\nmov %301, 1\ndefinereset\nmov %302, 1\n"),
            std::nullopt);
  EXPECT_EQ(run.Num(300), 1);
  EXPECT_EQ(run.Num(301), 1);
  EXPECT_EQ(run.Num(302), 0);  // the loop returns at its next step
  EXPECT_EQ(run.core().restart_flag, 1);
}

TEST(InterpreterTest, ArmedTrapJumpsOnAQueuedLeftButtonRelease) {
  CoreRun run("0 click 10 10\n");
  run.game().WriteScript("0.txt", "*define\ngame\n*start\n*loop\ninc %1\ngoto *loop\n*trapped\nend\n");
  run.Load();
  run.core().trap_label = "trapped";
  auto exit = run.Guard([&] {
    JumpToLabel(run.engine(), "start");
    RunInterpreter(run.engine(), RunMode::kGame);
  });
  EXPECT_EQ(exit, ExitReason::kEnd);
  EXPECT_TRUE(run.core().trap_label.empty());
  EXPECT_EQ(run.Num(1), 0);  // the trap fired before the first statement
  EXPECT_EQ(run.engine().platform.RemoveMessages({MessageKind::kLButtonUp}), 0);  // taken by the trap
}

TEST(InterpreterTest, ArmedTrapJumpsOnTheLeftClickFlag) {
  CoreRun run;
  run.game().WriteScript("0.txt", "*define\ngame\n*start\nmov %1, 1\nend\n*trapped\nmov %2, 1\nend\n");
  run.Load();
  run.core().trap_label = "Trapped";
  run.engine().shell.left_click = 1;
  auto exit = run.Guard([&] {
    JumpToLabel(run.engine(), "start");
    RunInterpreter(run.engine(), RunMode::kGame);
  });
  EXPECT_EQ(exit, ExitReason::kEnd);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.Num(2), 1);
  EXPECT_EQ(run.engine().shell.left_click, 0);
}

TEST(InterpreterTest, LeftClickWithoutATrapIsLeftAlone) {
  CoreRun run;
  run.engine().shell.left_click = 1;
  EXPECT_EQ(run.RunGame("end"), ExitReason::kEnd);
  EXPECT_EQ(run.engine().shell.left_click, 1);
}

TEST(InterpreterTest, DefineBlockClearsTheTrap) {
  CoreRun run;
  run.core().trap_label = "start";
  EXPECT_EQ(run.Run("*define\ngame\n*start\nend\n"), ExitReason::kEnd);
  EXPECT_TRUE(run.core().trap_label.empty());
}

TEST(DispatcherTest, PendingResetRunsInsteadOfTheCommand) {
  CoreRun run;
  run.game().WriteScript("0.txt", "*define\ngame\n*start\nmov %1, 5\n");
  run.Load();
  JumpToLabel(run.engine(), "start");
  run.engine().text.reset_requested = 1;
  ReadBuffer name;
  ExecuteCommand(run.engine(), ReadToken(run.engine(), name), RunMode::kGame);
  EXPECT_EQ(run.Num(1), 0);
  // The reset has run instead: the game continues from *start, and the
  // command's parameters were never read.
  EXPECT_EQ(run.engine().text.reset_requested, 0);
  EXPECT_EQ(run.core().script.text[run.core().script.pos], 'm');
  EXPECT_EQ(run.core().script.pos, run.core().labels.entries[1].offset);
}

// Each row of the command table, run through the dispatcher in both phases
// with no parameters: in a phase it does not belong to, it is refused as an
// unknown name; in its own phase, whatever the handler then makes of the
// missing parameters, it is not.
TEST(DispatcherTest, EveryCommandOfTheTableIsRecognisedInItsOwnPhase) {
  for (const CommandEntry& entry : CommandTable()) {
    const std::string name(entry.name);
    for (const RunMode mode : {RunMode::kDefine, RunMode::kGame}) {
      const bool allowed = entry.phase == CommandClass::kBoth ||
                           (entry.phase == CommandClass::kDefineOnly) == (mode == RunMode::kDefine);
      CoreRun run;
      // transmode reports a bad mode with the unknown-name message itself.
      const std::string parameters = name == "transmode" ? " copy" : "";
      run.game().WriteScript("0.txt", "*define\ngame\n*start\n" + name + parameters + "\nend\n");
      run.Load();
      JumpToLabel(run.engine(), "start");
      ReadBuffer token;
      ReadToken(run.engine(), token);  // the name; the read position is at its (absent) parameters
      std::optional<ExitReason> reason;
      try {
        reason = run.Guard([&] {
          ScopedChdir in(run.game().dir());
          ExecuteCommand(run.engine(), name, mode);
        });
      } catch (...) {
        // A wait that finds no scripted input ends the run its own way:
        // the handler ran.
      }
      const bool refused =
          reason == ExitReason::kFatal && run.Fatal() == "構文エラー: 不正な命令\"" + name + "\"です。";
      EXPECT_EQ(refused, !allowed) << name << (mode == RunMode::kDefine ? " in the define block" : " in the game");
    }
  }
  // How the table splits the commands between the phases: a row moved to
  // the wrong class changes these.
  int both = 0, define_only = 0, game_only = 0;
  for (const CommandEntry& entry : CommandTable())
    ++(entry.phase == CommandClass::kBoth ? both : entry.phase == CommandClass::kDefineOnly ? define_only : game_only);
  EXPECT_EQ(both, 26);
  EXPECT_EQ(define_only, 36);
  EXPECT_EQ(game_only, 60);
  // Whole-name lookup: prefixes and extensions of names are unknown.
  for (const char* name : {"mo", "movv", "rnd3", "got"}) {
    CoreRun run;
    EXPECT_EQ(run.RunGame(name), ExitReason::kFatal);
    EXPECT_EQ(run.Fatal(), std::string("構文エラー: 不正な命令\"") + name + "\"です。");
  }
}

}  // namespace
}  // namespace velq::test
