// The archive providers of the browser build: libarchive does not come to
// the browser, our own ZIP reader does (ZIP is the archive games ship).
#include "platform/plugins.h"
#include "platform/plugins/zip_reader.h"

namespace velq {

ArchiveResult ExtractArchiveMember(const std::string& archive_path, std::string_view member,
                                   const std::string& destination) {
  return ZipExtractMember(archive_path, member, destination);
}

bool ArchiveHasMember(std::span<const uint8_t> bytes, std::string_view member) {
  return ZipHasMember(bytes, member);
}

bool ArchiveFileHasMember(const std::string& archive_path, std::string_view member) {
  return ZipFileHasMember(archive_path, member);
}

}  // namespace velq
