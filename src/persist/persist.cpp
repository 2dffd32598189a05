#include "persist/persist.h"

#include "core/engine.h"
#include "platform/encoding.h"

namespace velq {

void ResetPersistAtEngineStart(Engine& e) {
  e.persist.save_slot_count = 9;
}

bool FileLogContains(const Engine& e, std::string_view name) {
  for (const auto& entry : e.persist.file_log)
    if (EqualIgnoringAsciiCase(entry, name)) return true;
  return false;
}

// The global-variable file is not in this build: globals start cleared.
void ReadGlobalVariables(Engine& e) {
  for (int i = kLocalVariableCount; i < kVariableCount; ++i) {
    e.core.vars.num[i] = 0;
    e.core.vars.str[i].clear();
  }
}
void WriteGlobalVariables(Engine&) {}
void ReadFileLog(Engine&) {}
void WriteFileLog(Engine&) {}
void ReadEnvironment(Engine&) {}
void WriteEnvironment(Engine&) {}

}  // namespace velq
