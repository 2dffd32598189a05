// The file log: the names of every picture the player has been shown,
// kept in "Velqflog.dat" when the define block used `filelog`, and asked
// by the `fchk` condition.
#include <algorithm>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_files.h"

namespace velq {

bool FileLogContains(const Engine& e, std::string_view name) {
  const std::string wanted = FileLogSpelling(name);
  const auto& log = e.persist.file_log;
  return std::find(log.begin(), log.end(), wanted) != log.end();
}

void LogImageName(Engine& e, std::string_view name) {
  if (!e.persist.file_log_on || FileLogContains(e, name)) return;
  // A full log takes no more names; a name too long for the file's
  // 512-byte buffer is not kept either, so the file stays readable.
  if (e.persist.file_log.size() >= kFileLogCapacity || name.size() > kFileLogNameMaxBytes) return;
  e.persist.file_log.push_back(FileLogSpelling(name));
}

void ReadFileLog(Engine& e) {
  std::optional<std::vector<std::string>> names;
  if (ReadKeptFile(e, kFileLogName, kFileLogMaxBytes, &e.persist.file_log_refused,
                   [&names](auto bytes, std::string* problem) { return ParseFileLog(bytes, &names, problem); }) &&
      names)
    e.persist.file_log = std::move(*names);
}

void WriteFileLog(Engine& e) {
  WriteKeptFile(e, kFileLogName, e.persist.file_log_refused,
                [&e] { return std::optional(BuildFileLog(e.persist.file_log)); });
}

void cmd_filelog(Engine& e) {
  e.persist.file_log_on = 1;
}

}  // namespace velq
