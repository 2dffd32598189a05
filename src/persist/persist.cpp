#include "persist/persist.h"

#include "core/engine.h"

namespace velq {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

// Save files are not in this build: nothing is recorded yet.
void TakeSnapshot(Engine&) {}

bool FileLogContains(const Engine& e, std::string_view name) {
  for (const auto& entry : e.persist.file_log)
    if (EqualNoCase(entry, name)) return true;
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
