// A small reader of ZIP archives (stored and deflated members) over zlib,
// for a game given to the browser build as one .zip file (the archives a
// game keeps its pictures in are libarchive's, as on the desktop). It reads
// from memory or from a file, never holds an archive it reads from a file
// whole, and bounds everything it sizes from the archive's own numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugins.h"

namespace velq {

// Central directories larger than this are refused: 65,535 members with
// long names fit in far less.
inline constexpr size_t kMaxZipDirectoryBytes = size_t{16} << 20;

struct ZipMember {
  std::string stored_name;  // as the archive holds it (bytes, either separator)
  bool utf8_name = false;   // flag bit 11: the name is UTF-8, else the maker's code page
  uint16_t method = 0;      // 0 stored, 8 deflated; others are not unpacked
  uint32_t crc32 = 0;
  uint64_t compressed_bytes = 0;
  uint64_t bytes = 0;
  uint64_t local_header_offset = 0;
  bool is_folder = false;  // a name ending in a separator
};

enum class ZipResult { kExtracted, kUnreadable, kTooLarge, kStopped };

// Where the archive's bytes come from: `read` fills `out` from `offset` and
// returns how many bytes it gave (fewer only at the end).
struct ZipSource {
  uint64_t size = 0;
  std::function<size_t(uint64_t offset, uint8_t* out, size_t count)> read;
};
ZipSource ZipSourceFromMemory(std::span<const uint8_t> bytes);
// The source reads the open descriptor `fd` with pread (the caller keeps it
// open while the source is used); nothing when it is not a regular file.
std::optional<ZipSource> ZipSourceFromFd(int fd);

class ZipArchive {
 public:
  // Reads the central directory. Nothing when the bytes hold no ZIP
  // archive, a damaged one, a multi-part one, or one whose numbers need
  // 64-bit fields (no game archive is that large).
  static std::optional<ZipArchive> Open(ZipSource source);

  const std::vector<ZipMember>& Members() const { return members_; }
  // The first regular member whose name matches `name` ignoring ASCII case,
  // with `\` and `/` alike and a leading "./" not counted.
  const ZipMember* Find(std::string_view name) const;

  // Unpacks `member` into `sink` in pieces, checking its CRC at the end.
  // kTooLarge, before anything is given, for a member that says it unpacks
  // to more than `limit` bytes, and as soon as one unpacks to more than it
  // says (a bomb that lies); kUnreadable for a damaged member or an
  // unknown method; kStopped when `sink` returned false.
  ZipResult Extract(const ZipMember& member, uint64_t limit,
                    const std::function<bool(const uint8_t* data, size_t count)>& sink) const;
  // The same into memory.
  ZipResult ExtractToMemory(const ZipMember& member, uint64_t limit, std::vector<uint8_t>* out) const;

 private:
  explicit ZipArchive(ZipSource source) : source_(std::move(source)) {}
  bool ReadDirectory(uint64_t offset, uint64_t size, uint32_t count);
  std::optional<uint64_t> DataOffset(const ZipMember& member) const;

  ZipSource source_;
  std::vector<ZipMember> members_;
};

// A member's name made into a relative path (UTF-8, `/` between folders)
// that stays inside the folder it is unpacked into: separators unified,
// empty and "." components dropped, control bytes removed, a name in the
// maker's code page (Shift-JIS on Japanese systems) converted. Nothing for
// a name that climbs ("..") or names a drive ("C:"), and for one that holds
// nothing usable.
std::optional<std::string> ZipMemberPath(const ZipMember& member);

// Unpacks every member of `archive` under `folder` (an existing folder
// path ending in '/'), at the paths ZipMemberPath gives, creating the
// folders on the way. Members whose names cannot be used, whose methods are
// unknown, that are damaged or cannot be written are left out and counted;
// unpacking stops, false, when a member is larger than
// kMaxArchiveMemberBytes or all of them together pass `total_limit` bytes.
struct ZipUnpackReport {
  size_t written = 0;
  size_t skipped = 0;
  std::string first_skipped;  // the stored name, for the message
};
bool ZipUnpackAll(const ZipArchive& archive, const std::string& folder, uint64_t total_limit, ZipUnpackReport* report);

// True when `stored` names `wanted` as ZipArchive::Find compares them.
bool SameZipMemberName(std::string_view stored, std::string_view wanted);

}  // namespace velq
