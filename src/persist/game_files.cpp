// Where the files that outlive a run are read and written: the game's write
// folder (the game folder, or its per-game folder when that is not
// writable), a file not written there yet being read from the game folder.
#include <algorithm>
#include <functional>
#include <memory>  // std::bad_alloc
#include <string>

#include "core/engine.h"
#include "persist/persist_files.h"
#include "platform/platform.h"

namespace velq {
namespace {

void ReportRefusedFile(std::string_view name, std::string_view problem, const std::string& elsewhere) {
  std::string line = std::string(name) + " is not used (" + std::string(problem) +
                     "); it is left as it is and the game starts from the defaults";
  if (!elsewhere.empty()) line += "; this game's own copy is kept in " + elsewhere;
  Diagnostic(line);
}

std::string ReadProblem(FileError why, size_t max_bytes) {
  switch (why) {
    case FileError::kNotRegular:
      return "it is not a plain file";
    case FileError::kTooLarge:
      return "it is larger than " + std::to_string(max_bytes) + " bytes";
    case FileError::kNotFound:
    case FileError::kUnreadable:
      break;
  }
  return "it cannot be read";
}

}  // namespace

bool IsSaveSlotName(std::string_view name) {
  constexpr std::string_view kHead = "save", kTail = ".dat";
  if (name.size() <= kHead.size() + kTail.size() || name.size() > kHead.size() + 10 + kTail.size()) return false;
  if (!EqualIgnoringAsciiCase(name.substr(0, kHead.size()), kHead) ||
      !EqualIgnoringAsciiCase(name.substr(name.size() - kTail.size()), kTail))
    return false;
  const std::string_view digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
  return digits[0] != '0' && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsKeptFileTemporary(std::string_view name) {
  const size_t suffix = std::char_traits<char>::length(kTemporarySuffixPattern);
  if (name.size() <= suffix) return false;
  const std::string_view file = name.substr(0, name.size() - suffix);
  const bool kept = IsSaveSlotName(file) || EqualIgnoringAsciiCase(file, kGlobalFileName) ||
                    EqualIgnoringAsciiCase(file, kFileLogName) || EqualIgnoringAsciiCase(file, kEnvironmentFileName);
  return kept && IsTemporaryOf(name, file);
}

bool ReadKeptFile(const Engine& e, std::string_view name, size_t max_bytes, bool* refused,
                  const std::function<bool(std::span<const uint8_t>, std::string*)>& parse) {
  *refused = false;
  FileError why = FileError::kNotFound;
  const std::optional<std::vector<uint8_t>> bytes = ReadGameFile(e.persist.write_folder, name, max_bytes, &why);
  if (!bytes && why == FileError::kNotFound) return false;
  std::string problem = bytes ? "" : ReadProblem(why, max_bytes);
  if (bytes && parse(*bytes, &problem)) return true;
  // Only the file a write would replace is kept from being written over: a
  // damaged file the game folder ships, read because the per-game folder
  // has no copy yet, stays where it is anyway, and the game's own copy is
  // written beside the player's other files, where they can get at it.
  *refused = GameFileIsInWriteFolder(e.persist.write_folder, name);
  ReportRefusedFile(name, problem, *refused ? std::string() : e.persist.write_folder);
  return false;
}

bool WriteKeptFile(const Engine& e, std::string_view name, bool refused,
                   const std::function<std::optional<std::vector<uint8_t>>()>& build) {
  if (refused) {
    Diagnostic(std::string(name) + " was not used at the start, so this run does not write over it");
    return false;
  }
  bool written = false;
  try {
    const std::optional<std::vector<uint8_t>> bytes = build();
    if (!bytes) return false;
    written = WriteGameFile(e.persist.write_folder, name, *bytes);
  } catch (const std::bad_alloc&) {
    written = false;  // out of memory at the end of the run: said below like any failed write
  }
  if (!written) Diagnostic(std::string(name) + " could not be written; the file on disk is as it was");
  return written;
}

}  // namespace velq
