// The archive member lookup on any bytes: the archive read from memory,
// then from a file with the member written out, as FetchFromArchive does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/plugins.h"

namespace {

// One private folder for the whole run, with the archive and the extract.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/velq-fuzz-archive-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name) + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The seeds hold "Dir\A.png" and "b.txt"; the climbing name is looked up
  // as a script might.
  for (const char* member : {"dir/a.png", "B.TXT", "..\\..\\x"}) velq::ArchiveHasMember({data, size}, member);
  const std::string archive = Folder() + "archive", out = Folder() + "member";
  FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  velq::ExtractArchiveMember(archive, "dir\\a.png", out);
  ::unlink(out.c_str());
  return 0;
}
