// The settings files: an INI file read by getini and the per-user
// registry file read by getreg. The first line of the input names the
// section and key (or key path and value) looked up, split at the first
// '|'; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "harness.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  static const bool configured = [] {
    setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
    return true;
  }();
  (void)configured;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = std::min(input.find('\n'), input.size());
  const std::string_view query = input.substr(0, eol);
  const std::string_view file = input.substr(std::min(eol + 1, input.size()));
  const size_t bar = std::min(query.find('|'), query.size());
  const std::string_view first = query.substr(0, bar);
  const std::string_view second = query.substr(std::min(bar + 1, query.size()));
  ClearScratchFolder();
  WriteScratchFile("g.ini", file);
  std::filesystem::create_directories(ScratchFolder() + "/velquorin");
  WriteScratchFile("velquorin/registry.ini", file);
  if (velq::ReadIniString("g.ini", first, second).size() > 255) std::abort();
  if (velq::ReadRegistryString(first, second).size() > 255) std::abort();
  return 0;
}
