// Our own ZIP reader on any bytes: the directory read, every member
// unpacked within a small limit, and each name made into a path, which
// must never climb out of its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plugins/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<velq::ZipArchive> archive = velq::ZipArchive::Open(velq::ZipSourceFromMemory({data, size}));
  if (!archive) return 0;
  std::vector<uint8_t> out;
  for (const velq::ZipMember& member : archive->Members()) {
    if (archive->ExtractToMemory(member, 1 << 20, &out) == velq::ZipResult::kExtracted && out.size() != member.bytes)
      std::abort();
    const std::optional<std::string> path = velq::ZipMemberPath(member);
    if (path && (path->front() == '/' || *path == ".." || path->starts_with("../") ||
                 path->find("/../") != std::string::npos || path->ends_with("/..")))
      std::abort();
  }
  archive->Find("dir/a.png");
  return 0;
}
