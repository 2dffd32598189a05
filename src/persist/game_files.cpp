// Where the files that outlive a run are read and written: the game's write
// folder (the game folder, or its per-game folder when that is not
// writable), a file not written there yet being read from the game folder.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "core/engine.h"
#include "persist/persist_files.h"
#include "platform/files.h"
#include "platform/files/save_folder.h"

namespace velq {

GameFileRead ReadGameFile(const Engine& e, std::string_view name, size_t max_bytes) {
  GameFileRead read;
  const std::string path = ReadPathFor(e.persist.write_folder, name);
  if (!FileExists(path)) return read;
  auto bytes = ReadRegularFile(path, max_bytes);
  if (!bytes) {
    read.result = GameFileRead::Result::kRefused;
    read.problem = "it is not a plain file, cannot be read or is larger than " + std::to_string(max_bytes) + " bytes";
    return read;
  }
  read.result = GameFileRead::Result::kRead;
  read.bytes = std::move(*bytes);
  return read;
}

bool WriteGameFile(const Engine& e, std::string_view name,
                   const std::function<std::optional<std::vector<uint8_t>>()>& build) {
  bool written = false;
  try {
    const std::optional<std::vector<uint8_t>> bytes = build();
    if (!bytes) return false;
    written = WriteFileAtomically(WritePathFor(e.persist.write_folder, name), *bytes);
  } catch (const std::exception&) {
    written = false;  // out of memory at the end of the run: said below like any failed write
  }
  if (!written)
    std::fprintf(stderr, "velquorin: %.*s could not be written; the file on disk is as it was\n",
                 static_cast<int>(name.size()), name.data());
  return written;
}

void ReportRefusedFile(std::string_view name, std::string_view problem) {
  std::fprintf(stderr,
               "velquorin: %.*s is not used (%.*s); it is left as it is and the game starts from the defaults\n",
               static_cast<int>(name.size()), name.data(), static_cast<int>(problem.size()), problem.data());
}

void ReportKeptFile(std::string_view name) {
  std::fprintf(stderr, "velquorin: %.*s was not used at the start, so this run does not write over it\n",
               static_cast<int>(name.size()), name.data());
}

}  // namespace velq
