// The window's remembered geometry in the settings store: the first line
// of the input is read as a start factor, a size and a position (each must
// come back within its bounds or not at all); the rest is a registry.ini
// that the window's values are written into (the first line, without its
// line breaks, is one of the values). After the edit the values read back
// as written, every line that names neither value is still there byte for
// byte and in order, and editing again changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/window_fit.h"
#include "platform/encoding.h"
#include "platform/settings.h"

namespace {

constexpr std::string_view kKey = "Software\\Velquorin";

// The lines of a text, each with its own "\n" (the last one may lack it).
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

bool Mentions(std::string_view line, std::string_view name) {
  for (size_t i = 0; i + name.size() <= line.size(); ++i)
    if (velq::EqualIgnoringAsciiCase(line.substr(i, name.size()), name)) return true;
  return false;
}

// An unchanged line; the file's last line may have been given a line end
// (a lone CR there becoming CR LF) because a line was added after it.
bool Kept(std::string_view before, std::string_view after, bool last) {
  if (after == before) return true;
  if (!last || before.back() == '\n') return false;
  std::string_view body = before;
  if (body.back() == '\r') body.remove_suffix(1);
  if (after.substr(0, body.size()) != body) return false;
  const std::string_view end = after.substr(body.size());
  return end == "\n" || end == "\r\n";
}

// Every line of `before` that names neither value is in `after`, in order,
// and a byte-order mark at the start stays there.
bool OtherLinesKept(std::string_view before, std::string_view after) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (before.substr(0, 3) == kBom) {
    if (after.substr(0, 3) != kBom) return false;
    before.remove_prefix(3);
    after.remove_prefix(3);
  }
  const std::vector<std::string_view> old_lines = LinesOf(before), new_lines = LinesOf(after);
  if (new_lines.size() > old_lines.size() + 3) return false;  // a header and two values at most
  size_t next = 0;
  for (size_t i = 0; i < old_lines.size(); ++i) {
    if (Mentions(old_lines[i], "WindowSize") || Mentions(old_lines[i], "WindowPosition")) continue;
    const bool last = i + 1 == old_lines.size();
    while (next < new_lines.size() && !Kept(old_lines[i], new_lines[next], last)) ++next;
    if (next == new_lines.size()) return false;
    ++next;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = std::min(input.find('\n'), input.size());
  const std::string_view line = input.substr(0, eol);
  const std::string_view file = input.substr(std::min(eol + 1, input.size()));
  if (auto scale = velq::ParseWindowScale(line); scale && (*scale < 1 || *scale > velq::kMaxWindowScale)) std::abort();
  if (auto s = velq::ParseWindowSize(line); s && (s->width < 1 || s->height < 1 || s->width > 65536)) std::abort();
  if (auto p = velq::ParseWindowPosition(line); p && (p->x < -65536 || p->y > 65536)) std::abort();
  std::string position(line);
  position.erase(std::remove(position.begin(), position.end(), '\r'), position.end());
  const velq::RegistryValue values[] = {{"WindowSize", "1280x960"}, {"WindowPosition", position}};
  const std::string once = velq::WithRegistryValues(file, kKey, values);
  for (const velq::RegistryValue& v : values)
    if (velq::FindRegistryValue(once, kKey, v.first) != std::string(v.second)) std::abort();
  if (!OtherLinesKept(file, once)) std::abort();
  // Written twice, the file is the same: nothing is added or changed again.
  if (velq::WithRegistryValues(once, kKey, values) != once) std::abort();
  return 0;
}
