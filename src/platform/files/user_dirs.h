// The per-user private folders: the single-instance lock and the temporary
// directory live here, never in a place another user could prepare.
#pragma once

#include <optional>
#include <string>

namespace velq {

// The per-user folder for runtime files: $XDG_RUNTIME_DIR/velquorin when
// the runtime directory is set, else velquorin-<uid> in $TMPDIR or /tmp.
// Created with mode 0700 when missing. Refused (nothing) when the folder,
// or a folder on the way that we create, is a symbolic link, belongs to
// another user, or lets others in.
std::optional<std::string> UserRuntimeDir();

// Creates `name` (one path component) inside the directory `parent_path`
// without following a symbolic link, and checks that it is ours and
// private (0700; a folder of ours with looser permissions is tightened).
// Returns the new path with a trailing '/'.
std::optional<std::string> MakePrivateSubdir(const std::string& parent_path, const std::string& name);

}  // namespace velq
