// The private temporary directory for sound files and archive extracts.
// Its path always ends in "temp/Velq/".
#pragma once

#include <optional>
#include <string>

namespace velq {

// Creates (when missing) <per-user folder>/temp/Velq/ and returns its path.
// With `per_process`, the two levels go below a folder of this process
// ("run-<pid>") so that parallel headless runs never remove each other's
// files. Nothing when a level could not be made private.
std::optional<std::string> CreateTempDirectory(bool per_process = false);

// Removes the Velq/ folder of `path` when it is empty; "temp/" above it is
// kept (other copies may be using it), except the per-process folders,
// which are removed too when empty. Never follows a symbolic link.
void RemoveTempDirectory(const std::string& path);

}  // namespace velq
