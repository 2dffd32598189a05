/*
 * Reads a ZIP archive's directory once, then unpacks single members on demand over a source that
 * is only a size and a read callback. Open finds the end record in the file's tail and has
 * ReadDirectory build the member list that lookups and extraction work from. Extract finds the
 * data through the member's local header and sends it, copied or inflated, through one Output,
 * which does the size and CRC accounting for both methods. The archive keeps the source, not the
 * bytes behind it, so that memory or descriptor must stay valid as long as the archive is read.
 */
#include "platform/plugins/zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/encoding.h"

namespace velq {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kCentralRecordBytes = 46;
constexpr size_t kLocalRecordBytes = 30;
// The end record sits within its own size plus the longest comment.
constexpr size_t kEndSearchBytes = kEndRecordBytes + 0xFFFF;
// Bounds both the compressed bytes read at once and the inflate output buffer, so the counts cast
// to zlib's uInt always fit.
constexpr size_t kChunkBytes = 64 * 1024;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
  // overflow a plain int. The bytes 50 4b 05 06 give 0x06054b50.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool ReadExactly(const ZipSource& source, uint64_t offset, uint8_t* out, size_t count) {
  // Compared by subtraction because offset + count could wrap; the first test keeps the difference
  // from going below zero. With size 100, offset 90 and count 20, 20 > 10 refuses the read.
  if (offset > source.size || count > source.size - offset) return false;
  return source.read(offset, out, count) == count;
}

char Normal(char c) {
  if (c == '\\') return '/';
  return FoldAscii(c);
}

// Feeds the member's compressed bytes through `step` chunk by chunk.
template <typename Step>
bool ForEachChunk(const ZipSource& source, uint64_t offset, uint64_t count, Step step) {
  // A count of zero makes an empty buffer, but the loop is then skipped: the result is true and
  // `step` is never called.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kChunkBytes)));
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, chunk.size()));
    if (!ReadExactly(source, offset, chunk.data(), n)) return false;
    offset += n;
    count -= n;
    if (!step(chunk.data(), n, count == 0)) return false;
  }
  return true;
}

// Counts what is given against the member's own size and the caller's
// limit, and keeps the CRC.
struct Output {
  const ZipMember& member;
  uint64_t limit;
  const std::function<bool(const uint8_t*, size_t)>& sink;
  uint64_t given = 0;
  uLong crc = crc32(0, nullptr, 0);
  // The reason reported unless Give sets another, so a failed read or broken deflate data comes
  // out as kUnreadable.
  ZipResult failure = ZipResult::kUnreadable;

  bool Give(const uint8_t* data, size_t count) {
    if (count == 0) return true;
    given += count;
    // Tested before the member's own size, so the limit decides the reason. A member declaring 100
    // bytes that yields 101 is kTooLarge under a limit of 100, but kUnreadable under a limit of
    // 200.
    if (given > limit) {
      failure = ZipResult::kTooLarge;
      return false;
    }
    if (given > member.bytes) return false;  // more than it says: damaged or a trap
    crc = crc32(crc, data, static_cast<uInt>(count));
    if (!sink(data, count)) {
      failure = ZipResult::kStopped;
      return false;
    }
    return true;
  }
};

bool Inflate(const ZipSource& source, uint64_t offset, uint64_t count, Output& out) {
  z_stream z{};
  // Negative window bits make zlib expect bare deflate data, without its own header and checksum;
  // ZIP keeps the CRC in its records instead.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::vector<uint8_t> buffer(kChunkBytes);
  bool ended = false;
  const bool read = ForEachChunk(source, offset, count, [&](const uint8_t* data, size_t n, bool) {
    // True rather than false, since false would make ForEachChunk report a failure for a stream
    // that ended properly.
    if (ended) return true;  // what follows the stream is not the member's
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(n);
    // Until the chunk is used up and inflate holds nothing more back.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      const int status = inflate(&z, Z_NO_FLUSH);
      // No progress was possible, which is no damage here: when output exactly fills the buffer,
      // the loop asks once more and may find nothing held back.
      if (status == Z_BUF_ERROR) break;  // needs the next chunk
      if (status != Z_OK && status != Z_STREAM_END) return false;
      if (!out.Give(buffer.data(), buffer.size() - z.avail_out)) return false;
      ended = status == Z_STREAM_END;
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
    return true;
  });
  // A stream that has not ended with the member's bytes is a damaged one.
  inflateEnd(&z);
  return read && ended;
}

}  // namespace

ZipSource ZipSourceFromMemory(std::span<const uint8_t> bytes) {
  // The lambda copies the span, not the bytes it points to.
  return ZipSource{bytes.size(), [bytes](uint64_t offset, uint8_t* out, size_t count) -> size_t {
                     if (offset >= bytes.size() || count == 0) return 0;
                     const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset));
                     std::memcpy(out, bytes.data() + offset, n);
                     return n;
                   }};
}

std::optional<ZipSource> ZipSourceFromFd(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
  return ZipSource{static_cast<uint64_t>(st.st_size), [fd](uint64_t offset, uint8_t* out, size_t count) -> size_t {
                     size_t done = 0;
                     while (done < count) {
                       // pread takes its own offset and leaves the descriptor's position alone. It
                       // may give less than asked, hence the loop; an error or early end leaves a
                       // short count, which ReadExactly turns into a failure.
                       const ssize_t n = pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
                       if (n <= 0) break;
                       done += static_cast<size_t>(n);
                     }
                     return done;
                   }};
}

std::optional<ZipArchive> ZipArchive::Open(ZipSource source) {
  if (source.size < kEndRecordBytes) return std::nullopt;
  const size_t tail_bytes = static_cast<size_t>(std::min<uint64_t>(source.size, kEndSearchBytes));
  std::vector<uint8_t> tail(tail_bytes);
  if (!ReadExactly(source, source.size - tail_bytes, tail.data(), tail_bytes)) return std::nullopt;
  // The last end record whose comment reaches exactly to the end of the
  // file; a signature inside the comment does not count.
  for (size_t at = tail_bytes - kEndRecordBytes + 1; at-- > 0;) {
    // `at` starts 22 bytes before the end of the tail, so the whole fixed record can be read at
    // every position tried. A tail of exactly 22 bytes tries only position 0.
    const uint8_t* p = tail.data() + at;
    if (Le32(p) != kEndSignature || at + kEndRecordBytes + Le16(p + 20) != tail_bytes) continue;
    const uint16_t disk = Le16(p + 4), directory_disk = Le16(p + 6);
    const uint16_t here = Le16(p + 8), count = Le16(p + 10);
    const uint32_t size = Le32(p + 12), offset = Le32(p + 16);
    if (disk != 0 || directory_disk != 0 || here != count) return std::nullopt;              // multi-part
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) return std::nullopt;  // 64-bit fields
    // The source is moved away here, so this candidate is final: each path below returns instead
    // of trying an earlier signature.
    ZipArchive archive(std::move(source));
    if (!archive.ReadDirectory(offset, size, count)) return std::nullopt;
    return archive;
  }
  return std::nullopt;
}

bool ZipArchive::ReadDirectory(uint64_t offset, uint64_t size, uint32_t count) {
  // The second test ties the count to bytes that must exist, before anything is reserved for it: 3
  // members need at least 3 * 46 = 138 bytes.
  if (size > kMaxZipDirectoryBytes || size < uint64_t{count} * kCentralRecordBytes) return false;
  std::vector<uint8_t> directory(static_cast<size_t>(size));
  if (!ReadExactly(source_, offset, directory.data(), directory.size())) return false;
  members_.reserve(count);
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // `at` never passes the directory's end, because each record is checked to fit before it is
    // stepped over; the subtraction therefore cannot wrap.
    if (directory.size() - at < kCentralRecordBytes) return false;
    const uint8_t* p = directory.data() + at;
    if (Le32(p) != kCentralSignature) return false;
    const size_t name_bytes = Le16(p + 28), extra_bytes = Le16(p + 30), comment_bytes = Le16(p + 32);
    const size_t record = kCentralRecordBytes + name_bytes + extra_bytes + comment_bytes;
    if (directory.size() - at < record) return false;
    ZipMember m;
    m.utf8_name = (Le16(p + 8) & 0x0800) != 0;
    m.method = Le16(p + 10);
    m.crc32 = Le32(p + 16);
    m.compressed_bytes = Le32(p + 20);
    m.bytes = Le32(p + 24);
    m.local_header_offset = Le32(p + 42);
    // All ones marks a value kept in a 64-bit extra field; one such member refuses the whole
    // archive.
    if (m.compressed_bytes == 0xFFFFFFFF || m.bytes == 0xFFFFFFFF || m.local_header_offset == 0xFFFFFFFF) return false;
    m.stored_name.assign(reinterpret_cast<const char*>(p + kCentralRecordBytes), name_bytes);
    m.is_folder = !m.stored_name.empty() && (m.stored_name.back() == '/' || m.stored_name.back() == '\\');
    members_.push_back(std::move(m));
    at += record;
  }
  return true;
}

bool SameZipMemberName(std::string_view stored, std::string_view wanted) {
  // Only one leading "./" is dropped, and only from the stored name. The rest is compared byte by
  // byte without converting code pages: stored ".\Data\A.PNG" matches wanted "data/a.png".
  if (stored.starts_with("./") || stored.starts_with(".\\")) stored.remove_prefix(2);
  if (stored.size() != wanted.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i)
    if (Normal(stored[i]) != Normal(wanted[i])) return false;
  return true;
}

const ZipMember* ZipArchive::Find(std::string_view name) const {
  // The pointer returned goes into the archive's own list and must not outlive it.
  for (const ZipMember& m : members_)
    if (!m.is_folder && SameZipMemberName(m.stored_name, name)) return &m;
  return nullptr;
}

std::optional<uint64_t> ZipArchive::DataOffset(const ZipMember& member) const {
  uint8_t local[kLocalRecordBytes];
  if (!ReadExactly(source_, member.local_header_offset, local, sizeof local)) return std::nullopt;
  if (Le32(local) != kLocalSignature) return std::nullopt;
  // The name and extra lengths are taken from the local header, since its extra field may differ
  // in length from the directory's. A header at 1000 with a 9-byte name and 4 extra bytes puts the
  // data at 1000 + 30 + 9 + 4 = 1043.
  const uint64_t data = member.local_header_offset + kLocalRecordBytes + Le16(local + 26) + Le16(local + 28);
  if (data > source_.size || member.compressed_bytes > source_.size - data) return std::nullopt;
  return data;
}

ZipResult ZipArchive::Extract(const ZipMember& member, uint64_t limit,
                              const std::function<bool(const uint8_t*, size_t)>& sink) const {
  if (member.bytes > limit) return ZipResult::kTooLarge;
  if (member.method != 0 && member.method != 8) return ZipResult::kUnreadable;
  const std::optional<uint64_t> data = DataOffset(member);
  if (!data) return ZipResult::kUnreadable;
  Output out{member, limit, sink};
  bool ok = false;
  if (member.method == 0) {
    ok = member.compressed_bytes == member.bytes &&
         ForEachChunk(source_, *data, member.compressed_bytes,
                      [&](const uint8_t* chunk, size_t n, bool) { return out.Give(chunk, n); });
  } else {
    ok = Inflate(source_, *data, member.compressed_bytes, out);
  }
  if (!ok) return out.failure;
  // Catches output that is too short or altered. The sink already has all the bytes by now, so a
  // caller must discard them on any result but kExtracted, as ExtractToMemory does.
  if (out.given != member.bytes || out.crc != member.crc32) return ZipResult::kUnreadable;
  return ZipResult::kExtracted;
}

ZipResult ZipArchive::ExtractToMemory(const ZipMember& member, uint64_t limit, std::vector<uint8_t>* out) const {
  out->clear();
  // Reserving only within the limit keeps an oversized claim from allocating memory before Extract
  // refuses it.
  if (member.bytes <= limit) out->reserve(static_cast<size_t>(member.bytes));
  const ZipResult result = Extract(member, limit, [out](const uint8_t* data, size_t count) {
    out->insert(out->end(), data, data + count);
    return true;
  });
  if (result != ZipResult::kExtracted) out->clear();
  return result;
}

// Converts the name before splitting it, because the second byte of a Shift-JIS character can have
// the value of a backslash. Leading and doubled separators give empty parts that are dropped, so
// "/Data//a.png" becomes "Data/a.png".
std::optional<std::string> ZipMemberPath(const ZipMember& member) {
  std::string name = member.stored_name;
  // A name in the maker's code page, which on the systems these games
  // come from is Shift-JIS; ASCII reads the same either way.
  if (!member.utf8_name && !IsUtf8(name) && IsCp932(name)) name = Utf8FromSjis(name);
  if (!IsUtf8(name)) return std::nullopt;
  std::string path;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string part;
    for (size_t i = start; i < end; ++i)
      if (static_cast<unsigned char>(name[i]) >= 0x20 && name[i] != 0x7F) part += name[i];
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Tested after control bytes are removed, so two dots with a control byte between them are
    // refused as ".." too.
    if (part == ".." || part.find(':') != std::string::npos) return std::nullopt;
    if (!path.empty()) path += '/';
    path += part;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace velq
