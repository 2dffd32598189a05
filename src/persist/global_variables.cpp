// "gloval.sav": the numeric and string variables 200 to 4095, read at every
// engine start and written at the end of the program when `globalon` was
// given.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"

namespace velq {
namespace {

// Starts at the first variable after the local ones, so a caller's local variables keep their
// values.
void ClearGlobals(Engine& e) {
  for (int i = kLocalVariableCount; i < kVariableCount; ++i) {
    e.core.vars.num[i] = 0;
    e.core.vars.str[i].clear();
  }
}

}  // namespace

// Clearing comes first, so a missing or refused file leaves zeros and empty strings rather than
// values from an earlier start.
void ReadGlobalVariables(Engine& e) {
  ClearGlobals(e);
  GlobalFile file;
  if (!ReadKeptFile(e, kGlobalFileName, kGlobalAreaBytes, &e.persist.global_file_refused,
                    [&file](auto bytes, std::string* problem) { return ParseGlobalFile(bytes, &file, problem); }))
    return;
  // Record 0 is variable 200 and record 3895 is variable 4095, the same offset
  // WriteGlobalVariables uses.
  for (int i = 0; i < kGlobalRecordCount; ++i) {
    e.core.vars.num[kLocalVariableCount + i] = file.num[i];
    e.core.vars.str[kLocalVariableCount + i] = std::move(file.str[i]);
  }
}

void WriteGlobalVariables(Engine& e) {
  // The refusal noted by ReadGlobalVariables is passed on here, so a file that could not be read
  // is not replaced.
  WriteKeptFile(e, kGlobalFileName, e.persist.global_file_refused, [&e] {
    GlobalFile file;
    for (int i = 0; i < kGlobalRecordCount; ++i) {
      file.num[i] = e.core.vars.num[kLocalVariableCount + i];
      file.str[i] = e.core.vars.str[kLocalVariableCount + i];
    }
    auto bytes = BuildGlobalFile(file);
    if (!bytes)
      Diagnostic("the global variables' strings need more than " + std::to_string(kGlobalAreaBytes) + " bytes; " +
                 kGlobalFileName + " is left as it was");
    return bytes;
  });
}

// Sets the flag and writes nothing yet.
void cmd_globalon(Engine& e) {
  e.persist.global_save_on = 1;
}

}  // namespace velq
