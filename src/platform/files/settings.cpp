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

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <vector>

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

// One line of a file with its own line end ("\n", "\r\n" or none).
struct Line {
  std::string_view body, end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::string_view end = nl == std::string_view::npos ? "" : "\n";
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      end = end.empty() ? "\r" : "\r\n";
    }
    lines.push_back({line, end});
  }
  return lines;
}

// A carriage return alone ends no line for the reader.
bool EndsLine(const Line& line) {
  return line.end.find('\n') != std::string_view::npos;
}

// The line end of a line that something is written after: a last line
// without one gets the file's. A lone CR there is what is left of a CR LF
// cut short, not a character of the line: kept, the next edit would read
// "\r\r\n" as a line ending in CR and change it again.
std::string_view EndBeforeMore(const Line& line, std::string_view eol) {
  return EndsLine(line) ? line.end : eol;
}

// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line[0] != '[') return std::nullopt;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The value name of an entry line, or nothing for a comment or other line.
std::optional<std::string_view> EntryName(std::string_view line) {
  line = Trim(line);
  size_t eq = line.find('=');
  if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string_view::npos) return std::nullopt;
  return Unquote(Trim(line.substr(0, eq)));
}

std::string EntryLine(const RegistryValue& value) {
  std::string name = value.first.empty() ? "@" : std::string(value.first);
  std::string_view text = value.second;
  // Blanks at either end, or quotes around it, would be taken off on reading.
  const bool quote = Trim(text) != text || (text.size() >= 2 && text.front() == '"' && text.back() == '"');
  // Appended piece by piece: GCC 12 misreads `"\"" + std::string` as an
  // overlapping copy (-Wrestrict) when it inlines it.
  std::string line = name + "=";
  if (quote) line += '"';
  line += text;
  if (quote) line += '"';
  return line;
}

// Where each value's line is, in the sections for `key`: the first line of
// its name, and after which line a missing one goes.
struct ValuePlaces {
  std::vector<std::optional<size_t>> lines;
  std::optional<size_t> section_end;  // the last header or entry line of the first section
};

ValuePlaces FindValuePlaces(const std::vector<Line>& lines, std::string_view key,
                            std::span<const RegistryValue> values) {
  ValuePlaces places;
  places.lines.resize(values.size());
  bool in_section = false, first_section = false, seen_section = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto section = SectionOf(lines[i].body)) {
      in_section = KeyPathMatches(key, *section);
      first_section = in_section && !seen_section;
      seen_section = seen_section || in_section;
      if (first_section) places.section_end = i;
      continue;
    }
    auto name = EntryName(lines[i].body);
    if (!in_section || !name) continue;
    if (first_section) places.section_end = i;
    for (size_t v = 0; v < values.size(); ++v)
      if (!places.lines[v] && ValueNameMatches(values[v].first, *name)) places.lines[v] = i;
  }
  return places;
}

// The file a path names once every symbolic link on the way is followed:
// a player's registry.ini is often a link into a folder of dotfiles, and
// replacing the link by a plain file would cut it off from there. Nothing
// for a link that leads nowhere or round in a loop.
std::optional<std::string> FileBehindLinks(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

std::string ConfigFolderFor(const std::string& dir) {
  // The folder holds what the player set; like the rest of the
  // configuration folder, it is the user's own.
  std::string parent = dir.substr(0, dir.find_last_of('/', dir.size() - 2));
  mkdir(parent.c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace

std::string WithRegistryValues(std::string_view text, std::string_view key, std::span<const RegistryValue> values) {
  std::string out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    out = "\xEF\xBB\xBF";
    text.remove_prefix(3);
  }
  std::vector<Line> lines = SplitLines(text);
  // A file of one line cut after its CR was written with CR LF too.
  const std::string_view eol = !lines.empty() && lines[0].end.substr(0, 1) == "\r" ? "\r\n" : "\n";
  const ValuePlaces places = FindValuePlaces(lines, key, values);
  std::string added;  // the missing lines, in the order given
  for (size_t v = 0; v < values.size(); ++v)
    if (!places.lines[v]) added += EntryLine(values[v]) + std::string(eol);
  if (!places.section_end && !added.empty()) {
    std::string header = "[";
    header.append(key).append("]").append(eol);
    added.insert(0, header);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view body = lines[i].body;
    std::string replaced;
    for (size_t v = 0; v < values.size(); ++v)
      if (places.lines[v] == i) body = replaced = EntryLine(values[v]);
    out += body;
    const bool more_follows = (places.section_end == i || i + 1 == lines.size()) && !added.empty();
    out += more_follows ? EndBeforeMore(lines[i], eol) : lines[i].end;
    if (places.section_end == i && !added.empty()) {
      out += added;
      added.clear();
    }
  }
  out += added;
  return out;
}

bool WriteRegistryStrings(std::string_view key, std::span<const RegistryValue> values) {
  for (const RegistryValue& v : values)
    if (v.first.find_first_of("\r\n") != std::string_view::npos ||
        v.second.find_first_of("\r\n") != std::string_view::npos)
      return false;
  auto dir = UserConfigDir();
  if (!dir) return false;
  const std::string folder = ConfigFolderFor(*dir);
  std::string text;
  std::optional<std::string> target;  // where an existing file really is
  if (auto path = ResolvePath("registry.ini", folder)) {
    target = FileBehindLinks(*path);
    if (!target) return false;  // a dangling link or a loop: nothing to keep the values in
    auto bytes = ReadBoundedFile(*target, kTextFileLimit);
    if (!bytes) return false;  // never replace a file we could not read
    text.assign(bytes->begin(), bytes->end());
  }
  const std::string edited = WithRegistryValues(text, key, values);
  if (edited == text) return true;
  const std::vector<uint8_t> bytes(edited.begin(), edited.end());
  return target ? ReplaceFileAtomically(*target, bytes) : WriteFileAtomically("registry.ini", bytes, folder);
}

std::optional<std::string> FindRegistryValue(std::string_view text, std::string_view key, std::string_view value) {
  return FindEntry(text, key, value, KeyPathMatches, ValueNameMatches);
}

std::string ReadRegistryString(std::string_view key, std::string_view value) {
  auto dir = UserConfigDir();
  if (!dir) return {};
  auto text = ReadBoundedText(*dir + "registry.ini", kTextFileLimit);
  if (!text) return {};
  auto found = FindRegistryValue(*text, Utf8FromSjis(key), Utf8FromSjis(value));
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
