// The built-in picture and archive providers. Games of old shipped plug-in
// libraries for formats the engine did not read itself; no library from a
// game folder is ever loaded here. These decode and unpack the same files
// with the system's own libraries instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zeroed_memory.h"

namespace velq {

// Largest picture a provider decodes: a side and the pixel bytes. Anything
// bigger is refused before memory is taken for it.
inline constexpr int32_t kMaxPictureSide = 32767;
inline constexpr size_t kMaxPictureBytes = size_t{256} << 20;

// A decoded picture in the engine's own layout: rows bottom-up, padded to
// 4 bytes; 24 bits blue-green-red, or 8 bits with a palette (0x00RRGGBB).
struct DecodedPicture {
  int32_t width = 0, height = 0;
  int32_t bits_per_pixel = 24;
  PixelBuffer pixels;
  std::vector<uint32_t> palette;
};

// Decodes PNG, JPEG or GIF (its first frame), chosen by the bytes, not by
// any name. Nothing for another format, a damaged file or one too large.
// A picture within the size limits whose pixels need more than
// `memory_bytes` is decoded no further and fails as memory running out
// does: with std::bad_alloc, which also leaves this function when memory
// does run out. Nothing is left behind either way.
std::optional<DecodedPicture> DecodePicture(std::span<const uint8_t> bytes, size_t memory_bytes = kMaxPictureBytes);

// Largest member an archive provider writes out; a member that unpacks to
// more (a zip bomb) is not extracted.
inline constexpr int64_t kMaxArchiveMemberBytes = int64_t{512} << 20;

enum class ArchiveResult { kExtracted, kNotFound, kUnreadable, kTooLarge };

// Looks for `member` in the archive file at `archive_path` (ZIP, LZH, CAB,
// RAR, 7z, tar, plain or compressed): names match ignoring ASCII case with
// `\` and `/` alike. A found member is written to `destination` (an existing
// path whose folder is private to us; an existing file there is replaced,
// a symbolic link is never followed). A partly written file is removed.
ArchiveResult ExtractArchiveMember(const std::string& archive_path, std::string_view member,
                                   const std::string& destination);

// The same lookup without writing anything: true when `member` is in the
// archive held in `bytes`.
bool ArchiveHasMember(std::span<const uint8_t> bytes, std::string_view member);

// The same for the archive file at `archive_path`, read as it is searched
// (never held whole); false when it cannot be read.
bool ArchiveFileHasMember(const std::string& archive_path, std::string_view member);

}  // namespace velq
