// Runs small scripts through the interpreter core in-process: the script is
// written as 0.txt of a temporary game folder (UTF-8 in the test, stored as
// Shift-JIS), loaded, scanned and run from *define, then from *start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/interpreter.h"
#include "core/script_image.h"
#include "core/variables.h"
#include "support/test_game.h"

namespace velq::test {

class CoreRun {
 public:
  explicit CoreRun(const std::string& input = "") : fixture_(input) {}

  Engine& engine() { return fixture_.engine(); }
  CoreState& core() { return fixture_.engine().core; }
  TempGame& game() { return game_; }

  // Loads the game folder's script and scans its labels.
  void Load() {
    ScopedChdir in(game_.dir());
    ResetCoreAtEngineStart(engine());
    LoadScript(engine());
    ScanLabels(engine());
  }

  // Writes `utf8` as 0.txt, loads it and runs the define block and then the
  // game from *start. Returns the reason the run ended, or nothing when the
  // interpreter returned (definereset).
  std::optional<ExitReason> Run(const std::string& utf8) {
    game_.WriteScript("0.txt", utf8);
    return Guard([&] {
      Load();
      ScopedChdir in(game_.dir());
      RunInterpreter(engine(), RunMode::kDefine);
      if (core().restart_flag) return;
      ResetCoreForPlay(engine());
      JumpToLabel(engine(), "start");
      RunInterpreter(engine(), RunMode::kGame);
    });
  }

  // Runs `body` as the game, after an empty define block.
  std::optional<ExitReason> RunGame(const std::string& body) { return Run("*define\ngame\n*start\n" + body); }

  template <typename F>
  std::optional<ExitReason> Guard(F f) {
    try {
      f();
    } catch (const EngineExit& exit) {
      return exit.reason;
    }
    return std::nullopt;
  }

  std::vector<std::string> Lines(const std::string& kind) {
    RunResult r;
    r.transcript = fixture_.Transcript();
    return r.Lines(kind);
  }
  // The one fatal line, or "" when there was none.
  std::string Fatal() {
    auto lines = Lines("fatal");
    return lines.empty() ? "" : lines.back();
  }
  int32_t Num(int n) { return core().vars.num[n]; }
  std::string Str(int n) { return Utf8FromSjis(core().vars.str[n]); }

 private:
  TempGame game_;
  EngineFixture fixture_;
};

}  // namespace velq::test
