// Archive members found and unpacked with libarchive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/plugins.h"
#include "platform/plugins/lazy_archive.h"

namespace velq {
namespace {

// Only reached once the public functions below have loaded the library.
const LibArchive& Ar() {
  return *LoadLibArchive();
}

struct ArchiveCloser {
  void operator()(archive* a) const { Ar().archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr NewReader() {
  ArchivePtr a(Ar().archive_read_new());
  Ar().archive_read_support_filter_all(a.get());
  Ar().archive_read_support_format_all(a.get());
  // A bare compressed file (one member with no name) is no archive here.
  return a;
}

char Normal(char c) {
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// Member names are compared as Windows did: either separator, ASCII case
// ignored; a leading "./" of tar-made archives does not count.
bool SameMember(std::string_view stored, std::string_view wanted) {
  if (stored.starts_with("./")) stored.remove_prefix(2);
  if (stored.size() != wanted.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i)
    if (Normal(stored[i]) != Normal(wanted[i])) return false;
  return true;
}

// Moves the reader to the member's header; false when it is not there or
// the archive cannot be read up to it.
bool SeekMember(archive* a, std::string_view member, bool* readable, archive_entry** found = nullptr) {
  *readable = true;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = Ar().archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) return false;
    if (status < ARCHIVE_WARN) {
      *readable = false;
      return false;
    }
    const char* name = Ar().archive_entry_pathname(entry);
    if (name && Ar().archive_entry_filetype(entry) == AE_IFREG && SameMember(name, member)) {
      if (found) *found = entry;
      return true;
    }
  }
}

// Copies the current member's data into `fd`, at most the member limit.
ArchiveResult CopyData(archive* a, int fd) {
  int64_t written = 0;
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t n = Ar().archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) return ArchiveResult::kExtracted;
    if (n < 0) return ArchiveResult::kUnreadable;
    written += n;
    if (written > kMaxArchiveMemberBytes) return ArchiveResult::kTooLarge;
    for (la_ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) return ArchiveResult::kUnreadable;
      done += w;
    }
  }
}

// Opens the archive itself: a regular file only, never blocking on a pipe
// or a device a game folder might hold under an archive's name.
int OpenArchiveFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ArchiveResult ExtractArchiveMember(const std::string& archive_path, std::string_view member,
                                   const std::string& destination) {
  if (!LoadLibArchive()) return ArchiveResult::kUnreadable;
  FdCloser source{OpenArchiveFile(archive_path)};
  if (source.fd < 0) return ArchiveResult::kUnreadable;
  ArchivePtr a = NewReader();
  if (Ar().archive_read_open_fd(a.get(), source.fd, 64 * 1024) != ARCHIVE_OK) return ArchiveResult::kUnreadable;
  bool readable = true;
  archive_entry* entry = nullptr;
  if (!SeekMember(a.get(), member, &readable, &entry))
    return readable ? ArchiveResult::kNotFound : ArchiveResult::kUnreadable;
  // A member that says it is too large is refused before anything is
  // written; one that lies about its size is stopped while it is copied.
  if (Ar().archive_entry_size_is_set(entry) && Ar().archive_entry_size(entry) > kMaxArchiveMemberBytes)
    return ArchiveResult::kTooLarge;
  ::unlink(destination.c_str());
  FdCloser out{::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (out.fd < 0) return ArchiveResult::kUnreadable;
  const ArchiveResult result = CopyData(a.get(), out.fd);
  if (result != ArchiveResult::kExtracted) ::unlink(destination.c_str());
  return result;
}

bool ArchiveFileHasMember(const std::string& archive_path, std::string_view member) {
  if (!LoadLibArchive()) return false;
  FdCloser source{OpenArchiveFile(archive_path)};
  if (source.fd < 0) return false;
  ArchivePtr a = NewReader();
  if (Ar().archive_read_open_fd(a.get(), source.fd, 64 * 1024) != ARCHIVE_OK) return false;
  bool readable = true;
  return SeekMember(a.get(), member, &readable);
}

bool ArchiveHasMember(std::span<const uint8_t> bytes, std::string_view member) {
  if (!LoadLibArchive()) return false;
  ArchivePtr a = NewReader();
  if (Ar().archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return false;
  bool readable = true;
  return SeekMember(a.get(), member, &readable);
}

}  // namespace velq
