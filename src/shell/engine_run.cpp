// The engine run: configuration once, then engine starts and plays until
// the main window is destroyed.
#include <algorithm>
#include <string_view>

#include "core/engine.h"
#include "core/interpreter.h"
#include "shell/engine_start.h"
#include "shell/shell.h"
#include "shell/window.h"

namespace velq {
namespace {

constexpr std::string_view kConfigSwitch = "cdfadeoff";
// The file is read line by line into a 256-byte buffer: a longer line is
// taken as several lines of at most 255 bytes, each tested on its own.
constexpr size_t kConfigLineBytes = 255;

struct RunEnd {
  int status = 0;
  std::string reason;
};

RunEnd EndFor(const Engine& e, ExitReason reason) {
  switch (reason) {
    case ExitReason::kEnd:
      return {0, "end"};
    case ExitReason::kClose:
      return {0, "close"};
    case ExitReason::kFatal:
      // A fatal script error is a failure for an automated play-through;
      // the window closes as after any other end.
      return {e.platform.IsHeadless() ? 1 : 0, "fatal"};
    case ExitReason::kUntil:
      return {0, "until"};
    case ExitReason::kNoInput:
      return {3, "no input"};
  }
  return {0, "end"};
}

// Plays until definereset: a reset, then the game, again after each return
// without the restart flag.
void PlayUntilRestart(Engine& e) {
  do {
    Reset(e);
    RunInterpreter(e, RunMode::kGame);
  } while (e.core.restart_flag != 1);
}

void ReleaseScript(Engine& e) {
  e.core.script.text.clear();
  e.core.script.text.shrink_to_fit();
  e.core.script.pos = 0;
}

}  // namespace

void ReadConfig(Engine& e) {
  // Anything but a readable regular file within the limit is no setting.
  auto text = ReadTextFile("config.txt", kTextFileLimit);
  if (!text) return;
  const std::string_view all(*text);
  size_t start = 0;
  while (start < all.size()) {
    // A piece ends after its line feed, or after 255 bytes.
    size_t end = std::min(all.find('\n', start), all.size() - 1);
    end = std::min(end, start + kConfigLineBytes - 1);
    if (all.substr(start, end + 1 - start).starts_with(kConfigSwitch)) e.shell.cd_fade_off = 1;
    start = end + 1;
  }
}

int EngineRun(Engine& e) {
  RunEnd end;
  try {
    ReadConfig(e);
    for (;;) {
      StartEngine(e);
      PlayUntilRestart(e);
      ReleaseScript(e);
    }
  } catch (const EngineExit& exit) {
    end = EndFor(e, exit.reason);
  } catch (const RunStop& stop) {
    end = {stop.status, stop.reason};
  }
  RunDestructionSequence(e);
  e.platform.Trace("exit", end.reason);
  return end.status;
}

}  // namespace velq
