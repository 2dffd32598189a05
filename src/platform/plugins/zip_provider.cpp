// The unpacking of a whole game given as one .zip file, over our own ZIP
// reader.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/plugins/zip_reader.h"

namespace velq {
namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Writes one member to `path` (a new file; an old one is replaced, a link
// there is never followed). A partly written file is removed.
ZipResult WriteMember(const ZipArchive& archive, const ZipMember& member, uint64_t limit, const std::string& path) {
  ::unlink(path.c_str());
  FdCloser out{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (out.fd < 0) return ZipResult::kStopped;
  const ZipResult result =
      archive.Extract(member, limit, [&](const uint8_t* data, size_t count) { return WriteAll(out.fd, data, count); });
  if (result != ZipResult::kExtracted) ::unlink(path.c_str());
  return result;
}

}  // namespace

bool ZipUnpackAll(const ZipArchive& archive, const std::string& folder, uint64_t total_limit, ZipUnpackReport* report) {
  uint64_t total = 0;
  auto skip = [report](const ZipMember& m) {
    if (report->skipped++ == 0) report->first_skipped = m.stored_name;
  };
  for (const ZipMember& member : archive.Members()) {
    const std::optional<std::string> path = ZipMemberPath(member);
    if (!path) {
      skip(member);
      continue;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::path(folder) / *path;
    if (member.is_folder) {
      std::filesystem::create_directories(target, error);
      continue;
    }
    if (member.bytes > kMaxArchiveMemberBytes || member.bytes > total_limit - total) return false;
    std::filesystem::create_directories(target.parent_path(), error);
    // A member that cannot be unpacked or written (a file where its folder
    // should be) is left out; the game may never need it.
    if (WriteMember(archive, member, member.bytes, target.string()) != ZipResult::kExtracted) {
      skip(member);
      continue;
    }
    total += member.bytes;
    ++report->written;
  }
  return true;
}

}  // namespace velq
