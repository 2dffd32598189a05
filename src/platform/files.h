// File access as old Windows games expect it: names use either separator,
// each component matches exactly first and then ignoring ASCII case, and a
// Shift-JIS name also matches the UTF-8 name of a file on disk. Names are
// relative to the current directory (the game folder) unless absolute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velq {

// The path on disk of an existing file or folder named `name` (Shift-JIS),
// or nothing when there is none.
std::optional<std::string> ResolvePath(std::string_view name);

bool FileExists(std::string_view name);

// Reads a whole file, or its first `max_bytes` bytes (reading stops there,
// so a huge file costs no more); nothing when it cannot be found or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view name, size_t max_bytes = SIZE_MAX);

// Reads a file in text mode: every CR LF pair becomes one LF. At most
// `max_bytes` bytes of that text are returned, and reading stops there.
std::optional<std::string> ReadTextFile(std::string_view name, size_t max_bytes = SIZE_MAX);

// Replaces `name` with `bytes` atomically: a temporary file beside it is
// written, flushed and renamed over it. A file that exists under another
// case (or under the UTF-8 form of a Shift-JIS name) is replaced in place;
// a new file is created in UTF-8 on disk. The file keeps its permissions. Returns false on failure (the old file
// stays).
bool WriteFileAtomically(std::string_view name, const std::vector<uint8_t>& bytes);

// A name taken from outside (an archive member, a plug-in's answer) reduced
// to a plain file name that cannot leave the folder it is written in: the
// part after the last separator, control bytes removed; "_" when nothing
// usable is left.
std::string SafeFileName(std::string_view name);

// Deletes a file; false when it did not exist or could not be removed.
bool DeleteFile(std::string_view name);

}  // namespace velq
