// The byte layouts of the three files that outlive a run: parsers that
// check a whole file before anything is taken from it, and the builders of
// the bytes we write. Nothing here touches the engine or the disk, so the
// fuzz targets drive these functions directly.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/script_keys.h"
#include "persist/persist_files.h"

namespace velq {
namespace {

// Each byte is widened to unsigned before its shift, so a high top byte never shifts into the sign
// of an int. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
int32_t ReadLittleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

// Shifting the unsigned copy writes negative numbers as two's complement, lowest byte first: -2
// becomes FE FF FF FF, which ReadLittleEndian32 turns back into -2.
void AppendLittleEndian32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The blanks a "%d\n" read skips before and after the number.
bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns bytes.size() when only blanks are left, which ParseFileLog uses to recognise both a
// blank file and a clean end.
size_t SkipBlanks(std::span<const uint8_t> bytes, size_t at) {
  while (at < bytes.size() && IsBlank(bytes[at])) ++at;
  return at;
}

// The count line: an optional sign and digits. Values beyond the log's
// capacity are refused as soon as they pass it, so no digit string can
// overflow.
bool ParseCount(std::span<const uint8_t> bytes, size_t* at, size_t* count, std::string* problem) {
  bool negative = false;
  if (*at < bytes.size() && (bytes[*at] == '+' || bytes[*at] == '-')) negative = bytes[(*at)++] == '-';
  const size_t first_digit = *at;
  uint64_t value = 0;
  while (*at < bytes.size() && bytes[*at] >= '0' && bytes[*at] <= '9') {
    value = value * 10 + (bytes[(*at)++] - '0');
    if (value > kFileLogCapacity) {
      *problem = "its count is above " + std::to_string(kFileLogCapacity);
      return false;
    }
  }
  // A lone sign also ends here, because first_digit is taken after the sign.
  if (*at == first_digit) {
    *problem = "it does not start with a count";
    return false;
  }
  // "-0" passes as a count of zero.
  if (negative && value != 0) {
    *problem = "its count is negative";
    return false;
  }
  *count = static_cast<size_t>(value);
  return true;
}

// One quoted, masked name at `*at`.
bool ParseName(std::span<const uint8_t> bytes, size_t* at, std::string* name, std::string* problem) {
  if (*at >= bytes.size()) {
    *problem = "it holds fewer names than its count";
    return false;
  }
  // Names stand back to back: `at` is left just past the closing quote, so even a blank between
  // two names fails here.
  if (bytes[*at] != '"') {
    *problem = "a name does not start with a double quote";
    return false;
  }
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(*at + 1);
  const auto end = std::find(begin, bytes.end(), uint8_t{'"'});
  if (end == bytes.end()) {
    *problem = "it ends inside a name";
    return false;
  }
  if (static_cast<size_t>(end - begin) > kFileLogNameMaxBytes) {
    *problem = "a name is longer than " + std::to_string(kFileLogNameMaxBytes) + " bytes";
    return false;
  }
  name->clear();
  // The same XOR masks and unmasks, so this undoes what BuildFileLog wrote. The closing quote is
  // searched for in the masked bytes, before this step.
  for (auto p = begin; p != end; ++p) name->push_back(static_cast<char>(*p ^ kScrambleKey1));
  *at = static_cast<size_t>(end - bytes.begin()) + 1;
  return true;
}

bool InRange(int32_t value, int32_t highest) {
  return value >= 0 && value <= highest;
}

}  // namespace

// Reads records of a 4-byte number followed by a string that ends at a zero byte. A file may stop
// early, and the records it does not reach keep their initial values. `out` changes only on
// success.
bool ParseGlobalFile(std::span<const uint8_t> bytes, GlobalFile* out, std::string* problem) {
  if (bytes.size() > kGlobalAreaBytes) {
    *problem = "it is larger than " + std::to_string(kGlobalAreaBytes) + " bytes";
    return false;
  }
  GlobalFile file;
  size_t at = 0;
  for (int i = 0; i < kGlobalRecordCount && at < bytes.size(); ++i) {
    if (bytes.size() - at < 4) {
      at = bytes.size();  // a number cut short reads as 0, and nothing follows
      break;
    }
    file.num[i] = ReadLittleEndian32(bytes.data() + at);
    at += 4;
    const auto* begin = bytes.data() + at;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, bytes.size() - at));
    // The last string may run to the end of the file without its zero; `at` then lands exactly on
    // bytes.size() and the loop ends.
    const size_t length = nul ? static_cast<size_t>(nul - begin) : bytes.size() - at;
    file.str[i].assign(reinterpret_cast<const char*>(begin), length);
    at += length + (nul ? 1 : 0);
  }
  // Bytes can be left over only once all kGlobalRecordCount records are filled.
  if (at < bytes.size()) {
    *problem = "there are bytes after the last variable";
    return false;
  }
  *out = std::move(file);
  return true;
}

std::optional<std::vector<uint8_t>> BuildGlobalFile(const GlobalFile& file) {
  std::vector<uint8_t> out;
  out.reserve(kGlobalAreaBytes);
  for (int i = 0; i < kGlobalRecordCount; ++i) {
    // Counts the number's 4 bytes and the string's closing zero, so a built file never exceeds the
    // size ParseGlobalFile accepts. On nullopt WriteKeptFile writes nothing.
    if (out.size() + 4 + file.str[i].size() + 1 > kGlobalAreaBytes) return std::nullopt;
    AppendLittleEndian32(out, file.num[i]);
    out.insert(out.end(), file.str[i].begin(), file.str[i].end());
    out.push_back(0);
  }
  return out;
}

// Only a to z change, whatever the locale: "bg01.bmp" becomes "BG01.BMP". LogImageName stores this
// spelling and FileLogContains searches for it, so both must keep using this function.
std::string FileLogSpelling(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool ParseFileLog(std::span<const uint8_t> bytes, std::optional<std::vector<std::string>>* out, std::string* problem) {
  size_t at = SkipBlanks(bytes, 0);
  if (at == bytes.size()) {
    // An empty optional differs from an empty list: ReadFileLog leaves the log alone for the
    // first, while a file holding just "0" replaces it with no names.
    out->reset();  // no count to read: as if there were no file
    return true;
  }
  size_t count = 0;
  if (!ParseCount(bytes, &at, &count, problem)) return false;
  at = SkipBlanks(bytes, at);
  // ParseCount has already held count to kFileLogCapacity, so a damaged file cannot ask for an
  // unbounded allocation here.
  std::vector<std::string> names(count);
  for (std::string& name : names)
    if (!ParseName(bytes, &at, &name, problem)) return false;
  if (SkipBlanks(bytes, at) != bytes.size()) {
    *problem = "there are bytes after the last name";
    return false;
  }
  *out = std::move(names);
  return true;
}

// Two names give "2", a newline, then two quoted names with nothing between or after them, the
// layout ParseName expects.
std::vector<uint8_t> BuildFileLog(const std::vector<std::string>& names) {
  const std::string count = std::to_string(names.size()) + "\n";
  std::vector<uint8_t> out(count.begin(), count.end());
  for (const std::string& name : names) {
    out.push_back('"');
    for (char c : name) out.push_back(static_cast<uint8_t>(c) ^ kScrambleKey1);
    out.push_back('"');
  }
  return out;
}

bool ParseEnvironmentFile(std::span<const uint8_t> bytes, EnvironmentFile* out, std::string* problem) {
  if (bytes.size() > kEnvironmentMaxBytes) {
    *problem = "it is larger than " + std::to_string(kEnvironmentMaxBytes) + " bytes";
    return false;
  }
  EnvironmentFile env;
  // The order here is the file's layout and must match the list in BuildEnvironmentFile.
  int32_t* numbers[] = {&env.full_screen, &env.wave_on, &env.text_speed, &env.page_mode};
  size_t at = 0;
  for (int32_t* number : numbers) {
    if (bytes.size() - at < 4) {
      at = bytes.size();  // cut short: this number and the rest read as 0
      break;
    }
    *number = ReadLittleEndian32(bytes.data() + at);
    at += 4;
  }
  // PostSettings adds text_speed to a menu identifier, so a value outside 0 to 2 would post some
  // other command.
  if (!InRange(env.full_screen, 1) || !InRange(env.wave_on, 1) || !InRange(env.text_speed, 2) ||
      !InRange(env.page_mode, 1)) {
    *problem = "a setting is out of its range";
    return false;
  }
  const auto* begin = bytes.data() + at;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(begin, 0, bytes.size() - at));
  const size_t length = nul ? static_cast<size_t>(nul - begin) : bytes.size() - at;
  if (length > kFaceNameMaxBytes) {
    *problem = "the font name is longer than " + std::to_string(kFaceNameMaxBytes) + " bytes";
    return false;
  }
  // A zero must be the file's last byte; without one, the name simply runs to the end.
  if (nul && nul + 1 != bytes.data() + bytes.size()) {
    *problem = "there are bytes after the font name";
    return false;
  }
  env.face.assign(reinterpret_cast<const char*>(begin), length);
  *out = std::move(env);
  return true;
}

// Does not check the face's length. WriteEnvironment swaps an overlong face for the default one
// first, since ParseEnvironmentFile would refuse the whole file.
std::vector<uint8_t> BuildEnvironmentFile(const EnvironmentFile& env) {
  std::vector<uint8_t> out;
  for (int32_t number : {env.full_screen, env.wave_on, env.text_speed, env.page_mode})
    AppendLittleEndian32(out, number);
  out.insert(out.end(), env.face.begin(), env.face.end());
  out.push_back(0);
  return out;
}

}  // namespace velq
