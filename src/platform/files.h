// File access as old Windows games expect it: names use either separator,
// each component matches exactly first and then ignoring ASCII case, and a
// Shift-JIS name also matches the UTF-8 name of a file on disk. Names are
// relative to the current directory (the game folder) and stay inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velq {

// Limits for outside input, by kind. Each is far above what a real game
// of its kind holds; a file beyond its limit is refused, not cut short.
inline constexpr size_t kPictureFileLimit = size_t{64} << 20;
inline constexpr size_t kTextFileLimit = size_t{4} << 20;  // config.txt, INI files, settings, --input

// Why a read of outside input gave nothing.
enum class FileError {
  kNotFound,    // no such file, or a name that would leave its folder
  kNotRegular,  // a folder, pipe, device or socket
  kTooLarge,    // more bytes than the caller's limit
  kUnreadable,  // exists but cannot be opened or read (permissions, I/O)
};

// The path on disk of an existing file or folder named `name` (Shift-JIS)
// inside `folder` (empty: the current directory, which is the game
// folder), or nothing when there is none. A name never leaves its folder:
// an absolute name, a drive letter ("C:") or a ".." that climbs above the
// folder finds nothing; ".." inside it is taken away lexically before the
// lookup, so "a/../b" is "b" even when "a" is a link. Links placed inside
// the folder are followed.
std::optional<std::string> ResolvePath(std::string_view name, const std::string& folder = "");

bool FileExists(std::string_view name);

// One folder's entries, listed once, for many lookups of single names in
// it: a name that is not there costs ResolvePath a listing of the folder
// (to look for it in another case), so probing the numbered script files
// one by one listed the game folder a hundred times at every start.
// Find gives what ResolvePath(name, folder) gives, for the folder as it
// was when listed; a name of more than one component is looked up afresh.
class FolderListing {
 public:
  explicit FolderListing(std::string folder = "");
  std::optional<std::string> Find(std::string_view name) const;

 private:
  std::string folder_;
  std::vector<std::string> names_;  // sorted, as a fresh lookup goes through them
  // Each name ASCII-folded with its index in names_, sorted: the first
  // name that matches ignoring case is found without comparing them all.
  std::vector<std::pair<std::string, size_t>> folded_;
};

// The size of the file at `path` (a path on disk) as it is now; 0 when
// there is none or it is no regular file. For sizing a buffer only: a
// reader still bounds what it reads.
size_t SizeOfFile(const std::string& path);

// The absolute path of the current directory (the game folder) as it is
// on disk, or "" when it cannot be had.
std::string CurrentFolder();

// The one reader of outside input: pictures, config.txt, getini files, the
// settings file, the --input file and the script read through it, and so
// does every later loader (save and global files, cursors, archives,
// movies), each with a limit of its kind. `path` is a path on disk (no
// lookup; ReadWholeFile below looks a script's name up first).
// Opens without blocking (a named pipe or a device never stalls the run),
// accepts only a regular file, and refuses one larger than `limit` bytes
// before reading it (nothing is sized from the file alone); a file that
// grows past the limit while it is read is refused too. On failure returns
// nothing and sets `*why` when given. Nothing is kept open afterwards.
std::optional<std::vector<uint8_t>> ReadBoundedFile(const std::string& path, size_t limit, FileError* why = nullptr);

// The same in text mode: every CR LF pair becomes one LF, and `limit`
// bounds that text (a file whose text is longer is refused; it is read in
// chunks, so a huge one costs no more than the limit).
std::optional<std::string> ReadBoundedText(const std::string& path, size_t limit, FileError* why = nullptr);

// ReadBoundedFile and ReadBoundedText of a name a script gives, looked up
// in the game folder by ResolvePath.
std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view name, size_t limit, FileError* why = nullptr);
std::optional<std::string> ReadTextFile(std::string_view name, size_t limit, FileError* why = nullptr);
// ReadTextFile's text appended to `text` instead, so that a large file
// goes straight where it is used, with no copy; on failure `text` is as
// it was.
bool AppendTextFile(std::string_view name, size_t limit, std::vector<char>& text, FileError* why = nullptr);

// Replaces `name` with `bytes` atomically: a temporary file beside it is
// written, flushed and renamed over it. A file that exists under another
// case (or under the UTF-8 form of a Shift-JIS name) is replaced in place;
// a new file is created in UTF-8 on disk. The file keeps its permissions.
// The name stays inside `folder` as ResolvePath describes. Returns false on
// failure (the old file stays).
bool WriteFileAtomically(std::string_view name, const std::vector<uint8_t>& bytes, const std::string& folder = "");

// The same for a path on disk (no lookup). `path` itself is replaced: a
// symbolic link there becomes a plain file (resolve it first to keep it).
bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// The temporary of an atomic replacement is the file's name, a dot and six
// random letters or digits (mkstemp's), flock()ed by its writer until it
// is renamed. A run killed while it writes leaves one behind, unlocked.
inline constexpr const char* kTemporarySuffixPattern = ".XXXXXX";
// True when `name` has that form for `file` (its name ignoring ASCII case,
// as a file found under another case is replaced in place).
bool IsTemporaryOf(std::string_view name, std::string_view file);

// A name taken from outside (an archive member, a plug-in's answer) reduced
// to a plain file name that cannot leave the folder it is written in: the
// part after the last separator, control bytes removed; "_" when nothing
// usable is left.
std::string SafeFileName(std::string_view name);

// Deletes a file inside `folder`; false when it did not exist or could not
// be removed.
bool DeleteFile(std::string_view name, const std::string& folder = "");

}  // namespace velq
