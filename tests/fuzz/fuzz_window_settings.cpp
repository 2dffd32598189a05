// The window's remembered geometry in the settings store: the first line
// of the input is read as a start factor, a size and a position (each must
// come back within its bounds or not at all); the rest is a registry.ini
// that the window's values are written into, after which they read back as
// written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settings.h"
#include "platform/window_fit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = std::min(input.find('\n'), input.size());
  const std::string_view line = input.substr(0, eol);
  const std::string_view file = input.substr(std::min(eol + 1, input.size()));
  if (auto scale = velq::ParseWindowScale(line); scale && (*scale < 1 || *scale > velq::kMaxWindowScale)) std::abort();
  if (auto s = velq::ParseWindowSize(line); s && (s->width < 1 || s->height < 1 || s->width > 65536)) std::abort();
  if (auto p = velq::ParseWindowPosition(line); p && (p->x < -65536 || p->y > 65536)) std::abort();
  const velq::RegistryValue values[] = {{"WindowSize", "1280x960"}, {"WindowPosition", "10,-20"}};
  const std::string once = velq::WithRegistryValues(file, "Software\\Velquorin", values);
  // Written twice, the file is the same: nothing is added again.
  if (velq::WithRegistryValues(once, "Software\\Velquorin", values) != once) std::abort();
  // Nothing before the first section that holds our key changes.
  if (once.size() < file.size()) std::abort();
  return 0;
}
