// `velquorin --check GAME_DIR`: the authors' linter. It loads the script as
// the game does, scans its labels and reads every statement with the
// interpreter's own readers, without running any command: jumps to labels
// that do not exist, names that are not commands, commands of the wrong
// phase, malformed parameters, picture, sound and movie files named by
// literal strings that cannot be found, and the first line of each UTF-8
// script file that is not UTF-8 (the loader's note of it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_state.h"

namespace velq {

struct Engine;

// Where the game would end the run at the first finding it cannot get
// past, and the box it would show there (Shift-JIS).
struct CheckStop {
  std::string file;  // as on disk
  uint32_t line = 0;
  std::string title, message;
};

struct CheckReport {
  // One line per finding, "FILE:LINE: message" (UTF-8), in script order.
  std::vector<std::string> findings;
  // Set when there is nothing to check (no script, or one that cannot be
  // loaded); the findings are then empty.
  std::string failure;
  // The first finding in script order the game would end the run with (a
  // parameter it cannot read, a name that is no command, a jump to no
  // label, a label defined twice); none when the game gets past them all.
  std::optional<CheckStop> first_stop;
};

// Checks the game in the current directory. Reads files only; writes none.
// A folder without a script fails with the game's own message for it.
CheckReport CheckGameScript();

// The same on `e`, an engine bound to a CheckPlatform, fresh or used by
// earlier checks: what one check leaves in it (aliases, archives, labels)
// is put back first, so a caller that checks many games makes one engine.
CheckReport CheckGameScript(Engine& e);

// The first thing in the game in the current directory that would end its
// run, as the box would say it with its place; none when the check finds
// nothing the game stops at. Vets a script loaded again in place.
std::optional<ScriptProblem> FirstStopOfGameScript();

// `velquorin --check [GAME_DIR]`: `args` are the arguments after --check.
// Prints the findings on standard output and a one-line summary on standard
// error. Returns 0 when clean, 1 with findings or no script, 2 for a usage
// error.
int RunCheckCommand(const std::vector<std::string>& args);

}  // namespace velq
