#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Where a new file of this name goes: its folder resolved like any other
// name, the file itself named in UTF-8 on disk.
std::optional<std::string> NewFilePath(std::string_view name) {
  SplitName split = Split(name);
  if (split.components.empty()) return std::nullopt;
  auto dir = ResolveComponents(split.root, split.components, split.components.size() - 1);
  if (!dir) return std::nullopt;
  const std::string& last = split.components.back();
  if (last == "..") return std::nullopt;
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

// The size of an open file in bytes, 0 when it cannot be told.
size_t FileSizeOf(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<size_t>(st.st_size);
}

// Appends `bytes` to `text` with every CR LF pair as one LF. A CR in the
// last place is appended as it is: the caller holds back a CR whose next
// byte it has not read yet.
void AppendCrLfAsLf(std::string& text, const char* bytes, size_t n) {
  const char* p = bytes;
  const char* end = bytes + n;
  while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)))) {
    const bool pair = cr + 1 < end && cr[1] == '\n';
    text.append(p, static_cast<size_t>(cr - p) + (pair ? 0 : 1));
    p = cr + 1;
  }
  text.append(p, static_cast<size_t>(end - p));
}

}  // namespace

std::optional<std::string> ResolvePath(std::string_view name) {
  if (name.empty()) return std::nullopt;
  SplitName split = Split(name);
  if (split.components.empty()) return split.root.empty() ? "." : split.root;
  return ResolveComponents(split.root, split.components, split.components.size());
}

bool FileExists(std::string_view name) {
  return ResolvePath(name).has_value();
}

std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view name, size_t max_bytes) {
  auto path = ResolvePath(name);
  if (!path) return std::nullopt;
  FILE* f = std::fopen(path->c_str(), "rb");
  if (!f) return std::nullopt;
  // One read into a buffer of the file's size; the loop only continues for
  // a file that grows while it is read or reports no size (a pipe).
  std::vector<uint8_t> bytes(std::min(FileSizeOf(f), max_bytes));
  size_t length = std::fread(bytes.data(), 1, bytes.size(), f);
  uint8_t buffer[65536];
  while (length == bytes.size() && length < max_bytes) {
    const size_t n = std::fread(buffer, 1, std::min(sizeof buffer, max_bytes - length), f);
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    length += n;
  }
  bytes.resize(length);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadTextFile(std::string_view name, size_t max_bytes) {
  auto path = ResolvePath(name);
  if (!path) return std::nullopt;
  FILE* f = std::fopen(path->c_str(), "rb");
  if (!f) return std::nullopt;
  std::string text;
  text.reserve(std::min(FileSizeOf(f), max_bytes));
  // Read in chunks so that a file far beyond `max_bytes` is never held
  // whole; a CR that ends a chunk waits for the first byte of the next.
  char buffer[65536 + 1];
  size_t held = 0;
  while (text.size() < max_bytes) {
    if (held) buffer[0] = '\r';
    const size_t n = held + std::fread(buffer + held, 1, sizeof buffer - 1, f);
    const bool at_end = n == held;
    held = !at_end && buffer[n - 1] == '\r' ? 1 : 0;
    AppendCrLfAsLf(text, buffer, n - held);
    if (at_end) break;
  }
  if (text.size() > max_bytes) text.resize(max_bytes);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return text;
}

bool WriteFileAtomically(std::string_view name, const std::vector<uint8_t>& bytes) {
  std::optional<std::string> path = ResolvePath(name);
  if (!path) path = NewFilePath(name);
  if (!path) return false;
  // A fresh, unguessable name beside the target; never an existing file.
  std::string temp = *path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, NewFileMode(*path)) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path->c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectoryOf(*path);
  return true;
}

bool DeleteFile(std::string_view name) {
  auto path = ResolvePath(name);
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
