#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/encoding.h"

namespace velq {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool HasHighBytes(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* entry = readdir(d)) names.emplace_back(entry->d_name);
  closedir(d);
  // A stable choice when several names differ only in case.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  if (dir.back() == '/') return dir + component;
  return dir + "/" + component;
}

// The name on disk of `component` inside `dir`: exactly as written, then as
// the UTF-8 form of a Shift-JIS name, then either of them ignoring ASCII
// case.
std::optional<std::string> MatchComponent(const std::string& dir, const std::string& component) {
  if (component == "." || component == ".." || Exists(Join(dir, component))) return component;
  const std::string utf8 = HasHighBytes(component) ? Utf8FromSjis(component) : component;
  if (utf8 != component && Exists(Join(dir, utf8))) return utf8;
  for (const std::string& name : ListDirectory(dir)) {
    if (EqualIgnoringAsciiCase(name, component) || EqualIgnoringAsciiCase(name, utf8)) return name;
  }
  return std::nullopt;
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

// True when the last byte of `name` is the second byte of a character.
bool TrailIsSjis(std::string_view name) {
  size_t i = 0;
  bool trail = false;
  while (i < name.size()) {
    const bool lead = IsSjisLead(static_cast<unsigned char>(name[i])) && i + 1 < name.size();
    trail = lead && i + 2 == name.size();
    i += lead ? 2 : 1;
  }
  return trail;
}

struct SplitName {
  std::string root;  // "/" for an absolute name, else empty
  std::vector<std::string> components;
};

// A '\\' byte can be the second byte of a Shift-JIS character ("表" is
// 0x95 0x5C); only a byte outside a character separates.
SplitName Split(std::string_view name) {
  SplitName out;
  if (!name.empty() && name[0] == '/') out.root.push_back('/');
  std::string current;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsSjisLead(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
      current += c;
      current += name[++i];
    } else if (c == '/' || c == '\\') {
      if (!current.empty() && current != ".") out.components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() && current != ".") out.components.push_back(current);
  return out;
}

std::optional<std::string> ResolveComponents(const std::string& root, const std::vector<std::string>& parts,
                                             size_t count) {
  std::string path = root;
  for (size_t i = 0; i < count; ++i) {
    auto match = MatchComponent(path, parts[i]);
    if (!match) return std::nullopt;
    path = Join(path, *match);
  }
  return path;
}

std::optional<std::vector<std::string>> ConfinedComponents(std::string_view name);

// Where a new file of this name goes: its folder resolved like any other
// name, the file itself named in UTF-8 on disk.
std::optional<std::string> NewFilePath(std::string_view name, const std::string& folder) {
  auto parts = ConfinedComponents(name);
  if (!parts || parts->empty()) return std::nullopt;
  auto dir = ResolveComponents(folder, *parts, parts->size() - 1);
  if (!dir) return std::nullopt;
  const std::string& last = parts->back();
  return Join(*dir, HasHighBytes(last) ? Utf8FromSjis(last) : last);
}

mode_t NewFileMode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A name a script gives, as plain components below its folder: nothing
// when it is absolute, starts with a drive letter or climbs above the
// folder. ".." is taken away here, before any lookup, so that a link
// inside the folder cannot be climbed out of.
std::optional<std::vector<std::string>> ConfinedComponents(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
  std::vector<std::string> parts;
  for (std::string& part : Split(name).components) {
    if (part != "..") {
      parts.push_back(std::move(part));
    } else if (parts.empty()) {
      return std::nullopt;
    } else {
      parts.pop_back();
    }
  }
  return parts;
}

void SetError(FileError* why, FileError error) {
  if (why) *why = error;
}

// Opens `path` for reading without blocking and checks that it is a
// regular file; -1 (and `*why`) otherwise. `*size` is its size now.
int OpenRegularFile(const std::string& path, size_t* size, FileError* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetError(why, errno == ENOENT || errno == ENOTDIR ? FileError::kNotFound : FileError::kUnreadable);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(why, FileError::kNotRegular);
    close(fd);
    return -1;
  }
  *size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
  return fd;
}

// Up to `n` bytes at `out`; the count read (short only at the end of the
// file), or -1 on an error.
ssize_t ReadUpTo(int fd, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = read(fd, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Appends what a file that grew after its size was taken still holds, up
// to one byte beyond `limit` (which tells the caller it is too large).
bool ReadGrowth(int fd, std::vector<uint8_t>& bytes, size_t limit) {
  uint8_t chunk[65536];
  while (bytes.size() <= limit) {
    const size_t room = limit - bytes.size();
    const ssize_t got = ReadUpTo(fd, chunk, room < sizeof chunk ? room + 1 : sizeof chunk);
    if (got < 0) return false;
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return true;
}

// Appends `bytes` to `text` with every CR LF pair as one LF. A CR in the
// last place is appended as it is: the caller holds back a CR whose next
// byte it has not read yet.
// The pages a large read is about to fill, made at once: one call instead
// of a fault for each page as the text arrives. Memory that will be
// written anyway; where the system cannot, the faults come as before.
void PopulateRoom(char* at, size_t bytes) {
  constexpr size_t kWorthIt = 1 << 20;
#ifdef MADV_POPULATE_WRITE
  if (bytes < kWorthIt) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(at) + page - 1) / page * page;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(at) + bytes) / page * page;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)at, (void)bytes, (void)kWorthIt;
#endif
}

template <typename Text>
void AppendCrLfAsLf(Text& text, const char* bytes, size_t n) {
  const char* p = bytes;
  const char* end = bytes + n;
  while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)))) {
    const bool pair = cr + 1 < end && cr[1] == '\n';
    text.insert(text.end(), p, cr + (pair ? 0 : 1));
    p = cr + 1;
  }
  text.insert(text.end(), p, end);
}

// Reads the text of `path` onto the end of `text`: CR LF pairs become LF,
// and at most `limit` bytes of text are added (a longer file is refused).
// On failure `text` is as it was.
template <typename Text>
bool AppendBoundedText(const std::string& path, size_t limit, Text& text, FileError* why) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, &size, why);
  if (fd < 0) return false;
  const size_t base = text.size();
  text.reserve(base + std::min(size, limit));
  PopulateRoom(text.data() + base, std::min(size, limit));
  // Read in chunks so that a file far beyond `limit` is never held whole;
  // a CR that ends a chunk waits for the first byte of the next.
  uint8_t buffer[65536 + 1];
  size_t held = 0;
  bool failed = false;
  while (text.size() - base <= limit) {
    if (held) buffer[0] = '\r';
    const ssize_t got = ReadUpTo(fd, buffer + held, sizeof buffer - 1);
    if (got < 0) {
      failed = true;
      break;
    }
    const size_t n = held + static_cast<size_t>(got);
    const bool at_end = got == 0;
    held = !at_end && buffer[n - 1] == '\r' ? 1 : 0;
    AppendCrLfAsLf(text, reinterpret_cast<const char*>(buffer), n - held);
    if (at_end) break;
  }
  close(fd);
  if (failed || text.size() - base > limit) {
    text.resize(base);
    SetError(why, failed ? FileError::kUnreadable : FileError::kTooLarge);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ResolvePath(std::string_view name, const std::string& folder) {
  auto parts = ConfinedComponents(name);
  if (!parts) return std::nullopt;
  if (parts->empty()) return folder.empty() ? "." : folder;
  return ResolveComponents(folder, *parts, parts->size());
}

bool FileExists(std::string_view name) {
  return ResolvePath(name).has_value();
}

FolderListing::FolderListing(std::string folder) : folder_(std::move(folder)), names_(ListDirectory(folder_)) {
  folded_.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) folded_.emplace_back(Folded(names_[i]), i);
  std::sort(folded_.begin(), folded_.end());
}

std::optional<std::string> FolderListing::Find(std::string_view name) const {
  auto parts = ConfinedComponents(name);
  // A byte 0 would end the name stat sees but not the one compared here;
  // a folder that could not be listed (not even "." came) may still be
  // searchable.
  if (!parts || parts->size() != 1 || parts->front().find('\0') != std::string::npos || names_.empty())
    return ResolvePath(name, folder_);
  const std::string& component = parts->front();
  // As MatchComponent, with the listing made already: a name that is not
  // listed is not there (no stat), a listed one is looked at all the same
  // (a dangling link is listed but does not exist).
  const auto there = [&](const std::string& exact) {
    return std::binary_search(names_.begin(), names_.end(), exact) && Exists(Join(folder_, exact));
  };
  if (component == "." || component == ".." || there(component)) return Join(folder_, component);
  const std::string utf8 = HasHighBytes(component) ? Utf8FromSjis(component) : component;
  if (utf8 != component && there(utf8)) return Join(folder_, utf8);
  // The first name in byte order that matches either ignoring case.
  size_t first = names_.size();
  for (const std::string* wanted : {&component, &utf8}) {
    const std::string key = Folded(*wanted);
    const auto at = std::lower_bound(folded_.begin(), folded_.end(), std::make_pair(key, size_t{0}));
    if (at != folded_.end() && at->first == key) first = std::min(first, at->second);
  }
  if (first == names_.size()) return std::nullopt;
  return Join(folder_, names_[first]);
}

size_t SizeOfFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<size_t>(std::max<off_t>(st.st_size, 0));
}

std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  return error ? std::string() : folder;
}

std::optional<std::vector<uint8_t>> ReadBoundedFile(const std::string& path, size_t limit, FileError* why) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, &size, why);
  if (fd < 0) return std::nullopt;
  // Too large already: refused before anything is held for it.
  std::vector<uint8_t> bytes(size > limit ? 0 : size);
  const ssize_t n = size > limit ? 0 : ReadUpTo(fd, bytes.data(), bytes.size());
  bool ok = n >= 0;
  if (ok) bytes.resize(static_cast<size_t>(n));
  if (ok && size <= limit && bytes.size() == size) ok = ReadGrowth(fd, bytes, limit);
  close(fd);
  if (!ok || size > limit || bytes.size() > limit) {
    SetError(why, ok ? FileError::kTooLarge : FileError::kUnreadable);
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> ReadBoundedText(const std::string& path, size_t limit, FileError* why) {
  std::string text;
  if (!AppendBoundedText(path, limit, text, why)) return std::nullopt;
  return text;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view name, size_t limit, FileError* why) {
  auto path = ResolvePath(name);
  if (path) return ReadBoundedFile(*path, limit, why);
  SetError(why, FileError::kNotFound);
  return std::nullopt;
}

std::optional<std::string> ReadTextFile(std::string_view name, size_t limit, FileError* why) {
  auto path = ResolvePath(name);
  if (path) return ReadBoundedText(*path, limit, why);
  SetError(why, FileError::kNotFound);
  return std::nullopt;
}

bool AppendTextFile(std::string_view name, size_t limit, std::vector<char>& text, FileError* why) {
  auto path = ResolvePath(name);
  if (path) return AppendBoundedText(*path, limit, text, why);
  SetError(why, FileError::kNotFound);
  return false;
}

bool WriteFileAtomically(std::string_view name, const std::vector<uint8_t>& bytes, const std::string& folder) {
  std::optional<std::string> path = ResolvePath(name, folder);
  if (!path) path = NewFilePath(name, folder);
  return path && ReplaceFileAtomically(*path, bytes);
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A fresh, unguessable name beside the target; never an existing file.
  std::string temp = path + kTemporarySuffixPattern;
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // Held until the temporary is renamed or gone: a later run that finds it
  // locked knows its writer is alive (the kernel drops the lock of a
  // killed one) and leaves it alone.
  flock(fd, LOCK_EX);
  bool ok = fchmod(fd, NewFileMode(path)) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectoryOf(path);
  return true;
}

bool IsTemporaryOf(std::string_view name, std::string_view file) {
  constexpr size_t kSuffix = std::char_traits<char>::length(kTemporarySuffixPattern);
  if (name.size() != file.size() + kSuffix || name[file.size()] != '.') return false;
  if (!EqualIgnoringAsciiCase(name.substr(0, file.size()), file)) return false;
  const std::string_view random = name.substr(file.size() + 1);
  // ASCII only, whatever the locale says a letter is.
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool DeleteFile(std::string_view name, const std::string& folder) {
  auto path = ResolvePath(name, folder);
  return path && unlink(path->c_str()) == 0;
}

std::string SafeFileName(std::string_view name) {
  SplitName split = Split(name);
  const bool ends_in_separator = !name.empty() && (name.back() == '/' || (name.back() == '\\' && !TrailIsSjis(name)));
  std::string base = split.components.empty() || ends_in_separator ? "" : split.components.back();
  base.erase(std::remove_if(base.begin(), base.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
             base.end());
  if (base.empty() || base == "." || base == "..") return "_";
  return base;
}

}  // namespace velq
