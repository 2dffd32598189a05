// The per-user settings store and INI files.
//
// registry.ini (UTF-8): one section per key path, written as the script
// writes it below the per-user root, e.g.
//   [Software\Maker\Game]
//   @=the default value
//   InstallDir=C:\Games\Game
// Key paths and value names compare ignoring ASCII case, as the registry
// does; leading and trailing backslashes of a path do not count. A value
// name and a value may be written in double quotes.
//
// INI files are read as they are (the game's own bytes, usually Shift-JIS)
// with the usual profile rules: sections and keys ignoring ASCII case, the
// first match wins, blanks around names and values and one pair of quotes
// around a value are dropped, ';' starts a comment line.
#include "platform/settings.h"

#include <cstdlib>
#include <optional>

#include "platform/encoding.h"
#include "platform/files.h"

namespace velq {
namespace {

// A value is read into 256 bytes with its terminating NUL.
constexpr size_t kMaxValueBytes = 255;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return EqualIgnoringAsciiCase(a, b);
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string_view TrimBackslashes(std::string_view s) {
  while (!s.empty() && s.front() == '\\') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return s;
}

using SectionMatch = bool (*)(std::string_view wanted, std::string_view header);
using NameMatch = bool (*)(std::string_view wanted, std::string_view name);

// Finds `name` in `[section]` of INI-style text.
std::optional<std::string> FindEntry(std::string_view text, std::string_view section, std::string_view name,
                                     SectionMatch section_match, NameMatch name_match) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool in_section = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      if (close != std::string_view::npos) in_section = section_match(section, Trim(line.substr(1, close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (!in_section || eq == std::string_view::npos) continue;
    if (name_match(name, Unquote(Trim(line.substr(0, eq))))) return std::string(Unquote(Trim(line.substr(eq + 1))));
  }
  return std::nullopt;
}

std::optional<std::string> UserConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/velquorin/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/velquorin/";
  return std::nullopt;
}

// A separator outside a two-byte character ("表" ends in 0x5C).
bool HasFolder(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLead(static_cast<unsigned char>(name[i]))) {
      ++i;
    } else if (name[i] == '/' || name[i] == '\\') {
      return true;
    }
  }
  return false;
}

bool KeyPathMatches(std::string_view wanted, std::string_view header) {
  return SameIgnoringCase(TrimBackslashes(wanted), TrimBackslashes(header));
}

bool ValueNameMatches(std::string_view wanted, std::string_view name) {
  if (wanted.empty()) return name.empty() || name == "@";
  return SameIgnoringCase(wanted, name);
}

}  // namespace

std::string ReadRegistryString(std::string_view key, std::string_view value) {
  auto dir = UserConfigDir();
  if (!dir) return {};
  auto text = ReadBoundedText(*dir + "registry.ini", kTextFileLimit);
  if (!text) return {};
  auto found = FindEntry(*text, Utf8FromSjis(key), Utf8FromSjis(value), KeyPathMatches, ValueNameMatches);
  if (!found) return {};
  std::string sjis = Sjis(*found);
  // The value's first NUL ends it, as it ends a string read from the store.
  sjis = sjis.substr(0, sjis.find('\0'));
  return sjis.size() > kMaxValueBytes ? std::string() : sjis;
}

std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key) {
  if (file.empty() || key.empty()) return {};
  std::optional<std::string> text = ReadTextFile(file, kTextFileLimit);
  if (!text && !HasFolder(file)) {
    auto dir = UserConfigDir();
    auto path = dir ? ResolvePath(file, *dir) : std::nullopt;
    if (path) text = ReadBoundedText(*path, kTextFileLimit);
  }
  if (!text) return {};
  auto found = FindEntry(*text, section, key, SameIgnoringCase, SameIgnoringCase);
  if (!found) return {};
  std::string out = found->substr(0, kMaxValueBytes);
  // Never end on the first byte of a two-byte character.
  size_t i = 0;
  while (i < out.size()) i += IsSjisLead(static_cast<unsigned char>(out[i])) ? 2 : 1;
  if (i > out.size()) out.pop_back();
  return out;
}

}  // namespace velq
