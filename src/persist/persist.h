// Persistence operations other subsystems call.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

// Records the whole restorable state in memory (main loop, page start).
void TakeSnapshot(Engine& e);
// True when the file log holds `name` upper-cased (a to z, every byte).
// Asked by `fchk`, whether or not `filelog` was given.
bool FileLogContains(const Engine& e, std::string_view name);
// Adds a picture's name (tag removed) to the file log when `filelog` was
// given and the name is new. Called for every picture asked for, before it
// is looked for; a full log (4,000 names) takes no more.
void LogImageName(Engine& e, std::string_view name);

// Engine start and the window's destruction. A missing file is no error;
// a damaged one is said on standard error, left as it is (also at the
// end of the run) and the run goes on from the defaults. Writes at the end
// that fail are said on standard error and end nothing.
void ReadGlobalVariables(Engine& e);
void WriteGlobalVariables(Engine& e);
void ReadFileLog(Engine& e);
void WriteFileLog(Engine& e);
void ReadEnvironment(Engine& e);
void WriteEnvironment(Engine& e);

}  // namespace velq
