// The private temporary directory for sound files and archive extracts.
// Its path always ends in "temp/Velq/".
#pragma once

#include <optional>
#include <string>

namespace velq {

// Creates (when missing) <per-user folder>/temp/Velq/ and returns its path,
// first removing the per-process folders of runs that were killed (see
// RemoveStaleRunFolders).
// With `per_process`, the two levels go below a folder of this process
// ("run-<pid>") so that parallel headless runs never remove each other's
// files. Nothing when a level could not be made private.
std::optional<std::string> CreateTempDirectory(bool per_process = false);

// Removes every "run-<pid>" folder in `base` that is ours (owner checked)
// and whose process no longer exists, with all it holds. Never follows a
// symbolic link: a link of that name is not touched, links inside are
// removed as links.
void RemoveStaleRunFolders(const std::string& base);

// Removes the Velq/ folder of `path` when it is empty; "temp/" above it is
// kept (other copies may be using it), except the per-process folders,
// which are removed too when empty. Never follows a symbolic link.
void RemoveTempDirectory(const std::string& path);

}  // namespace velq
