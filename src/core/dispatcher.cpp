/*
 * Runs one script command by name through the command table, unless a reset is pending, which is
 * served in its place. The mode is stored before the handler runs.
 */
#include "core/command_table.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/interpreter.h"
#include "platform/encoding.h"
#include "shell/shell.h"

namespace velq {
namespace {

bool AllowedIn(CommandClass phase, RunMode mode) {
  if (phase == CommandClass::kBoth) return true;
  return mode == RunMode::kDefine ? phase == CommandClass::kDefineOnly : phase == CommandClass::kGameOnly;
}

}  // namespace

void ExecuteCommand(Engine& e, std::string_view name, RunMode mode) {
  if (e.text.reset_requested) {
    Reset(e);
    return;
  }
  e.core.run_mode = mode;
  for (const CommandEntry& entry : CommandTable()) {
    if (entry.name != name) continue;
    // A known command in the wrong phase leaves the loop and meets the same fatal error as an
    // unknown name.
    if (!AllowedIn(entry.phase, mode)) break;
    if (e.core.command_observer) e.core.command_observer->BeforeCommand(e, name);
    entry.handler(e);
    return;
  }
  FatalError(e, Sjis(kSyntaxErrorTitle), FormatMessage(Sjis("不正な命令\"%s\"です。"), name));
}

}  // namespace velq
