// The archive member lookup on any bytes: the archive read from memory,
// then from a file with the member written out, as FetchFromArchive does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"
#include "platform/plugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The seeds hold "Dir\A.png" and "b.txt"; the climbing name is looked up
  // as a script might.
  for (const char* member : {"dir/a.png", "B.TXT", "..\\..\\x"}) velq::ArchiveHasMember({data, size}, member);
  using namespace velq::fuzz;
  WriteScratchFile("archive", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string archive = ScratchFolder() + "/archive", out = ScratchFolder() + "/member";
  velq::ExtractArchiveMember(archive, "dir\\a.png", out);
  ::unlink(out.c_str());
  return 0;
}
