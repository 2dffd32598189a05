// Persistence operations other subsystems call.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

// Records the whole restorable state in memory (main loop, page start).
void TakeSnapshot(Engine& e);
// True when the file log holds `name` (compared ignoring ASCII case).
bool FileLogContains(const Engine& e, std::string_view name);

// What every start of the engine sets: nine save slots until `savenumber`.
void ResetPersistAtEngineStart(Engine& e);

// Engine start and the window's destruction.
void ReadGlobalVariables(Engine& e);
void WriteGlobalVariables(Engine& e);
void ReadFileLog(Engine& e);
void WriteFileLog(Engine& e);
void ReadEnvironment(Engine& e);
void WriteEnvironment(Engine& e);

}  // namespace velq
