// Where the files that outlive a run are read and written: one small pair
// of functions, so that choosing another folder for them is one change.
#include <cstdio>
#include <exception>
#include <string>

#include "persist/persist_files.h"
#include "platform/files.h"

namespace velq {

GameFileRead ReadGameFile(std::string_view name, size_t max_bytes) {
  GameFileRead read;
  if (!FileExists(name)) return read;
  // One byte more than allowed tells an oversized file from a full one.
  auto bytes = ReadWholeFile(name, max_bytes + 1);
  if (!bytes) {
    read.result = GameFileRead::Result::kRefused;
    read.problem = "it cannot be read";
  } else if (bytes->size() > max_bytes) {
    read.result = GameFileRead::Result::kRefused;
    read.problem = "it is larger than " + std::to_string(max_bytes) + " bytes";
  } else {
    read.result = GameFileRead::Result::kRead;
    read.bytes = std::move(*bytes);
  }
  return read;
}

bool WriteGameFile(std::string_view name, const std::vector<uint8_t>& bytes) {
  bool written = false;
  try {
    written = WriteFileAtomically(name, bytes);
  } catch (const std::exception&) {
    written = false;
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
