// The engine run: configuration once, then engine starts and plays until
// the main window is destroyed.
#include <algorithm>
#include <string_view>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script_image.h"
#include "shell/engine_start.h"
#include "shell/shell.h"
#include "shell/window.h"

namespace velq {
namespace {

constexpr std::string_view kConfigSwitch = "cdfadeoff";
// The file is read line by line into a 256-byte buffer: a longer line is
// taken as several lines of at most 255 bytes, each tested on its own.
constexpr size_t kConfigLineBytes = 255;

// Plays until definereset: a reset, then the game, again after each return
// without the restart flag.
void PlayUntilRestart(Engine& e) {
  do {
    Reset(e);
    RunInterpreter(e, RunMode::kGame);
  } while (!e.core.restart_flag);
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
    if (all.substr(start, end + 1 - start).starts_with(kConfigSwitch)) e.shell.cd_fade_off = true;
    start = end + 1;
  }
}

ExitReason EngineRun(Engine& e) {
  ExitReason reason = ExitReason::kEnd;
  try {
    ReadConfig(e);
    // An author's edits are played without starting again (shell/reload.h).
    e.platform.WatchFiles(ScriptFileNames());
    for (;;) {
      StartEngine(e);
      PlayUntilRestart(e);
      ReleaseScript(e);
    }
  } catch (const EngineExit& exit) {
    reason = exit.reason;
  }
  RunDestructionSequence(e);
  e.platform.Trace("exit", ExitReasonName(reason));
  return reason;
}

}  // namespace velq
