// The file log: the names of every picture the player has been shown,
// kept in "Velqflog.dat" when the define block used `filelog`, and asked
// by the `fchk` condition.
#include <algorithm>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/script_keys.h"
#include "persist/persist.h"
#include "persist/persist_files.h"

namespace velq {
namespace {

// The blanks a "%d\n" read skips before and after the number.
bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t SkipBlanks(std::span<const uint8_t> bytes, size_t at) {
  while (at < bytes.size() && IsBlank(bytes[at])) ++at;
  return at;
}

// The count line: an optional sign and digits. Values beyond the log's
// capacity are refused as soon as they pass it, so no digit string can
// overflow.
bool ParseCount(std::span<const uint8_t> bytes, size_t* at, size_t* count, std::string* problem) {
  bool negative = false;
  if (*at < bytes.size() && (bytes[*at] == '+' || bytes[*at] == '-')) negative = bytes[(*at)++] == '-';
  const size_t first_digit = *at;
  uint64_t value = 0;
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9') {
    value = value * 10 + (bytes[(*at)++] - '0');
    if (value > kFileLogCapacity) {
      *problem = "its count is above " + std::to_string(kFileLogCapacity);
      return false;
    }
  }
  if (*at == first_digit) {
    *problem = "it does not start with a count";
    return false;
  }
  if (negative && value != 0) {
    *problem = "its count is negative";
    return false;
  }
  *count = static_cast<size_t>(value);
  return true;
}

// One quoted, masked name at `*at`.
bool ParseName(std::span<const uint8_t> bytes, size_t* at, std::string* name, std::string* problem) {
  if (*at >= bytes.size()) {
    *problem = "it holds fewer names than its count";
    return false;
  }
  if (bytes[*at] != '"') {
    *problem = "a name does not start with a double quote";
    return false;
  }
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(*at + 1);
  const auto end = std::find(begin, bytes.end(), uint8_t{'"'});
  if (end == bytes.end()) {
    *problem = "it ends inside a name";
    return false;
  }
  if (static_cast<size_t>(end - begin) > kFileLogNameMaxBytes) {
    *problem = "a name is longer than " + std::to_string(kFileLogNameMaxBytes) + " bytes";
    return false;
  }
  name->clear();
  for (auto p = begin; p != end; ++p) name->push_back(static_cast<char>(*p ^ kScrambleKey1));
  *at = static_cast<size_t>(end - bytes.begin()) + 1;
  return true;
}

}  // namespace

std::string FileLogSpelling(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool ParseFileLog(std::span<const uint8_t> bytes, std::optional<std::vector<std::string>>* out, std::string* problem) {
  size_t at = SkipBlanks(bytes, 0);
  if (at == bytes.size()) {
    out->reset();  // no count to read: as if there were no file
    return true;
  }
  size_t count = 0;
  if (!ParseCount(bytes, &at, &count, problem)) return false;
  at = SkipBlanks(bytes, at);
  std::vector<std::string> names(count);
  for (std::string& name : names)
    if (!ParseName(bytes, &at, &name, problem)) return false;
  if (SkipBlanks(bytes, at) != bytes.size()) {
    *problem = "there are bytes after the last name";
    return false;
  }
  *out = std::move(names);
  return true;
}

std::vector<uint8_t> BuildFileLog(const std::vector<std::string>& names) {
  const std::string count = std::to_string(names.size()) + "\n";
  std::vector<uint8_t> out(count.begin(), count.end());
  for (const std::string& name : names) {
    out.push_back('"');
    for (char c : name) out.push_back(static_cast<uint8_t>(c) ^ kScrambleKey1);
    out.push_back('"');
  }
  return out;
}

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
  if (ReadGameFile(e, kFileLogName, kFileLogMaxBytes, &e.persist.file_log_refused,
                   [&names](auto bytes, std::string* problem) { return ParseFileLog(bytes, &names, problem); }) &&
      names)
    e.persist.file_log = std::move(*names);
}

void WriteFileLog(Engine& e) {
  WriteGameFile(e, kFileLogName, e.persist.file_log_refused,
                [&e] { return std::optional(BuildFileLog(e.persist.file_log)); });
}

void cmd_filelog(Engine& e) {
  e.persist.file_log_on = 1;
}

}  // namespace velq
