// Where the files that outlive a run are read and written: the game's write
// folder (the game folder, or its per-game folder when that is not
// writable), a file not written there yet being read from the game folder.
#include <functional>
#include <memory>  // std::bad_alloc
#include <string>

#include "core/engine.h"
#include "persist/persist_files.h"
#include "platform/platform.h"

namespace velq {
namespace {

void ReportRefusedFile(std::string_view name, std::string_view problem) {
  Diagnostic(std::string(name) + " is not used (" + std::string(problem) +
             "); it is left as it is and the game starts from the defaults");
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

bool ReadKeptFile(const Engine& e, std::string_view name, size_t max_bytes, bool* refused,
                  const std::function<bool(std::span<const uint8_t>, std::string*)>& parse) {
  *refused = false;
  FileError why = FileError::kNotFound;
  const std::optional<std::vector<uint8_t>> bytes = ReadGameFile(e.persist.write_folder, name, max_bytes, &why);
  if (!bytes && why == FileError::kNotFound) return false;
  std::string problem = bytes ? "" : ReadProblem(why, max_bytes);
  if (bytes && parse(*bytes, &problem)) return true;
  ReportRefusedFile(name, problem);
  *refused = true;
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
