// The three small files that outlive a run: "gloval.sav" (global
// variables), "Velqflog.dat" (the pictures seen) and "envdata" (the
// player's menu settings). Each has a parser that takes the file's bytes
// and checks all of them before anything is used, so that a damaged or
// foreign file changes nothing, and a builder for the bytes we write.
// None of them has a header, a version or a checksum.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velq {

inline constexpr const char* kGlobalFileName = "gloval.sav";
inline constexpr const char* kFileLogName = "Velqflog.dat";
inline constexpr const char* kEnvironmentFileName = "envdata";

// --- gloval.sav --------------------------------------------------------------
// One record per variable 200 to 4095, in order: the number (32 bits,
// little-endian) and the string with its NUL. The whole file is built in a
// 65,536-byte area, so no file of ours is larger.
inline constexpr int kGlobalRecordCount = 3896;
inline constexpr size_t kGlobalAreaBytes = 65536;

struct GlobalFile {
  std::vector<int32_t> num = std::vector<int32_t>(kGlobalRecordCount, 0);
  std::vector<std::string> str = std::vector<std::string>(kGlobalRecordCount);
};

// A file cut short reads what is there: a number with fewer than four bytes
// left is 0, a string ends at its NUL or at the end, the records after it
// are 0 and empty. Refused (false, `problem` says why): a file larger than
// the area, or bytes left after the last record.
bool ParseGlobalFile(std::span<const uint8_t> bytes, GlobalFile* out, std::string* problem);
// Nothing when the records do not fit in the area.
std::optional<std::vector<uint8_t>> BuildGlobalFile(const GlobalFile& file);

// --- Velqflog.dat ------------------------------------------------------------
// The count in decimal and a line feed, then each name between double
// quotes with every byte XORed with the one-byte script key. Names are
// held upper-cased (a to z, every byte); a name holds at most 511 bytes.
inline constexpr size_t kFileLogCapacity = 4000;
inline constexpr size_t kFileLogNameMaxBytes = 511;
// The count line and 4,000 names of the longest kind with their quotes.
inline constexpr size_t kFileLogMaxBytes = 16 + kFileLogCapacity * (kFileLogNameMaxBytes + 2);

// An empty file holds no count and reads as no file. Refused: a count that
// is not a number, negative or above 4,000, fewer names than the count, a
// byte other than a quote where a name must start, a name over 511 bytes,
// anything but blanks after the last name.
bool ParseFileLog(std::span<const uint8_t> bytes, std::optional<std::vector<std::string>>* out, std::string* problem);
// Names are written in full: a masked byte that is NUL (from a 'Z') stays
// in the file, where a C string would have cut the name there.
std::vector<uint8_t> BuildFileLog(const std::vector<std::string>& names);

// The log's own spelling of a name: bytes a to z upper-cased wherever they
// stand, the second bytes of two-byte characters included.
std::string FileLogSpelling(std::string_view name);

// --- envdata -------------------------------------------------------------------
// Four 32-bit numbers and the chosen font's face name with its NUL.
inline constexpr size_t kFaceNameMaxBytes = 255;
inline constexpr size_t kEnvironmentMaxBytes = 16 + kFaceNameMaxBytes + 1;

struct EnvironmentFile {
  int32_t full_screen = 0;  // 1 full screen, 0 window
  int32_t wave_on = 0;      // 1 on, 0 off
  int32_t text_speed = 0;   // 0 slow, 1 normal, 2 fast
  int32_t page_mode = 0;    // 0 default, 1 a page at a time
  std::string face;         // Shift-JIS
};

// A file cut short reads what is there: each missing number is 0, a
// missing name is empty. Refused: a setting out of its range, a name over
// 255 bytes, bytes after the name's NUL.
bool ParseEnvironmentFile(std::span<const uint8_t> bytes, EnvironmentFile* out, std::string* problem);
std::vector<uint8_t> BuildEnvironmentFile(const EnvironmentFile& file);

// --- reading and writing in the game's write folder ------------------------------
struct Engine;

// Reads the file (at most `max_bytes`, a plain file only) and hands its
// bytes to `parse`, which checks them all and says what is wrong. True when
// the file was read and accepted; false when it is missing or was refused,
// said on standard error. `*refused` is true when the refused file is the
// one a write at the end would replace (in the write folder); a refused
// file of the game folder read in place of a per-game copy is not.
bool ReadKeptFile(const Engine& e, std::string_view name, size_t max_bytes, bool* refused,
                  const std::function<bool(std::span<const uint8_t>, std::string*)>& parse);
// Builds the file's bytes (nothing: the builder has said why not) and
// replaces the file atomically. On failure the old file stays and standard
// error says so. A file refused at the start of the run (`refused`) is not
// written over, so that what it holds can still be recovered. Nothing thrown gets
// out: this runs while the program ends.
bool WriteKeptFile(const Engine& e, std::string_view name, bool refused,
                   const std::function<std::optional<std::vector<uint8_t>>()>& build);

// True for "save<slot>.dat" as SaveSlotFileName writes it: a slot from 1,
// no leading zero, any case (a file found under another case keeps it).
bool IsSaveSlotName(std::string_view name);

// True when `name` is the temporary an interrupted write of one of the
// game's files leaves: "save<slot>.dat", "gloval.sav", "envdata" or
// "Velqflog.dat" (any case), a dot and six letters or digits.
bool IsKeptFileTemporary(std::string_view name);

}  // namespace velq
