/*
 * Turns the bytes of a .cur, .ico or .ani file into CursorImages. ReadCursorFile goes by the RIFF
 * tag: a plain file is handed straight to ReadIconFile, while an animated one is walked chunk by
 * chunk into an AniParts, which BuildSteps turns into frames and timed steps once the walk is
 * done. Both ways decode a picture with ReadIconFile, which picks one directory entry and passes
 * its bytes to DecodeDib. Offsets count from the start of the span that each Bytes wraps, and
 * ranges have to pass Has before the number readers touch them. A failure returns false up the
 * chain, with its reason left in `why`.
 */
#include "platform/cursor_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace velq {
namespace {

// Little-endian reads that fail, rather than read past the end, when the
// field does not lie wholly inside the bytes.
struct Bytes {
  std::span<const uint8_t> data;

  // Testing the offset first keeps the subtraction from wrapping. With 10 bytes, offset 8 and
  // length 4 compares 4 with 2 and fails; adding offset and length instead could overflow.
  bool Has(size_t offset, size_t length) const { return offset <= data.size() && length <= data.size() - offset; }
  // The number readers index without a test of their own, so the caller must have passed the range
  // to Has.
  uint32_t U8(size_t at) const { return data[at]; }
  uint32_t U16(size_t at) const { return data[at] | data[at + 1] << 8; }
  uint32_t U32(size_t at) const {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  // Takes four-character literals, the fifth element being the terminator. It tests the range
  // itself and so may be asked at any offset.
  bool Tag(size_t at, const char (&tag)[5]) const { return Has(at, 4) && std::memcmp(&data[at], tag, 4) == 0; }
  std::span<const uint8_t> Sub(size_t offset, size_t length) const { return data.subspan(offset, length); }
};

// Returns false so that a check can record its reason and leave in one statement; a null `why`
// drops the reason.
bool Fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// The default cursor size of the desktops games were made for; of several
// pictures in one file the one nearest to it is taken.
constexpr int kPreferredSide = 32;
// A directory never needs more entries than this to offer every size.
constexpr uint32_t kMaxDirectoryEntries = 64;
constexpr size_t kDirectoryEntryBytes = 16;

// Offsets from the start of the picture header. ReadDibLayout checks them against the data, which
// is what lets ColorOf and MaskBit read without checks.
struct DibLayout {
  int width = 0, height = 0, bits = 0;
  size_t palette_at = 0, palette_count = 0;
  size_t xor_at = 0, xor_stride = 0;
  size_t and_at = 0, and_stride = 0;
  bool has_mask = false;
};

// Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes.
size_t RowBytes(size_t bits, size_t width) {
  return (bits * width + 31) / 32 * 4;
}

// The header of the picture of one directory entry: a bitmap info header
// whose height counts the colour rows and the mask rows together.
bool ReadDibLayout(const Bytes& b, DibLayout* d, std::string* why) {
  if (!b.Has(0, 40)) return Fail(why, "picture header cut short");
  // Tested before the header size, because the PNG signature read as a size would only give the
  // vaguer message below.
  if (b.Tag(0, "\x89PNG")) return Fail(why, "PNG-compressed cursor pictures are not supported");
  const uint32_t header = b.U32(0);
  // A header longer than 40 bytes is accepted; the palette is looked for after its full length.
  if (header < 40 || !b.Has(0, header)) return Fail(why, "bad picture header size");
  const int32_t width = b.I32(4), height2 = b.I32(8);
  const uint32_t planes = b.U16(12), bits = b.U16(14), compression = b.U32(16), used = b.U32(32);
  // A stored height of 64 means 32 rows, and 1 halves to no rows and is refused. The side limit
  // also keeps the offset sums below small.
  if (width <= 0 || width > kMaxCursorSide || height2 <= 0 || height2 / 2 > kMaxCursorSide || height2 / 2 == 0)
    return Fail(why, "picture size out of range");
  if (planes != 1 || compression != 0) return Fail(why, "compressed or multi-plane picture");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(why, "unsupported colour depth");
  d->width = width;
  d->height = height2 / 2;
  d->bits = static_cast<int>(bits);
  d->palette_at = header;
  // A colour count of 0 means the full palette, 16 entries at 4 bits. The next line bounds a
  // stated count before it is multiplied.
  d->palette_count = bits <= 8 ? (used ? used : size_t{1} << bits) : 0;
  if (bits <= 8 && d->palette_count > (size_t{1} << bits)) return Fail(why, "palette too big");
  d->xor_at = d->palette_at + d->palette_count * 4;
  d->xor_stride = RowBytes(bits, static_cast<size_t>(width));
  // The mask follows the colour rows. For 32x32 at 8 bits with a 40-byte header and 256 colours,
  // the colour rows start at 1064 and the mask at 1064 + 32 * 32 = 2088, with 4 bytes a row.
  d->and_at = d->xor_at + d->xor_stride * static_cast<size_t>(d->height);
  d->and_stride = RowBytes(1, static_cast<size_t>(width));
  if (!b.Has(d->palette_at, d->palette_count * 4) || !b.Has(d->xor_at, d->xor_stride * d->height))
    return Fail(why, "picture data cut short");
  d->has_mask = b.Has(d->and_at, d->and_stride * d->height);
  // Only pictures with an alpha channel may do without the mask.
  if (!d->has_mask && bits != 32) return Fail(why, "mask cut short");
  return true;
}

// 0x00RRGGBB of pixel (x, row) of the colour rows (row counted bottom-up).
uint32_t ColorOf(const Bytes& b, const DibLayout& d, int x, int row) {
  const size_t line = d.xor_at + static_cast<size_t>(row) * d.xor_stride;
  size_t index = 0;
  switch (d.bits) {
    case 32:
      // The top byte is kept here, since DecodeDib reads it as alpha.
      return b.U32(line + static_cast<size_t>(x) * 4);
    case 24:
      return b.U8(line + x * 3) | b.U8(line + x * 3 + 1) << 8 | b.U8(line + x * 3 + 2) << 16;
    case 8:
      index = b.U8(line + x);
      break;
    case 4:
      // Two pixels share a byte, the left one in the high half: 0x3A gives 3 for even x and 10 for
      // odd x.
      index = (b.U8(line + x / 2) >> (x % 2 ? 0 : 4)) & 0x0F;
      break;
    default:
      // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted right by 5.
      index = (b.U8(line + x / 8) >> (7 - x % 8)) & 1;
      break;
  }
  // A palette may be shorter than the depth allows; an index past its end becomes black instead of
  // reading pixel data as a colour.
  if (index >= d.palette_count) return 0;
  return b.U32(d.palette_at + index * 4) & 0xFFFFFF;
}

bool MaskBit(const Bytes& b, const DibLayout& d, int x, int row) {
  if (!d.has_mask) return false;
  return (b.U8(d.and_at + static_cast<size_t>(row) * d.and_stride + x / 8) >> (7 - x % 8)) & 1;
}

// Mask bit set: the screen shows through, or is inverted where the colour
// is not black. Inversion has no equivalent in a picture cursor; those
// pixels become black, which keeps I-beam style cursors visible.
bool DecodeDib(std::span<const uint8_t> data, CursorFrame* frame, std::string* why) {
  const Bytes b{data};
  DibLayout d;
  if (!ReadDibLayout(b, &d, why)) return false;
  frame->width = d.width;
  frame->height = d.height;
  frame->argb.assign(static_cast<size_t>(d.width) * d.height, 0);
  bool any_alpha = false;
  // A 32-bit picture whose alpha is zero throughout would come out invisible, so it is treated as
  // having no alpha and the mask decides.
  if (d.bits == 32)
    for (int row = 0; row < d.height && !any_alpha; ++row)
      for (int x = 0; x < d.width && !any_alpha; ++x) any_alpha = (ColorOf(b, d, x, row) >> 24) != 0;
  if (d.bits == 32 && !any_alpha && !d.has_mask) return Fail(why, "mask cut short");
  for (int row = 0; row < d.height; ++row) {
    // The file's rows run bottom-up and ours top-down: of 32 rows, row 0 is written to row 31.
    uint32_t* out = &frame->argb[static_cast<size_t>(d.height - 1 - row) * d.width];
    for (int x = 0; x < d.width; ++x) {
      const uint32_t c = ColorOf(b, d, x, row);
      if (any_alpha) {
        // Once one pixel has alpha, the mask is ignored for the whole picture.
        out[x] = c;
      } else if (!MaskBit(b, d, x, row)) {
        out[x] = 0xFF000000u | (c & 0xFFFFFF);
      } else {
        out[x] = (c & 0xFFFFFF) ? 0xFF000000u : 0;
      }
    }
  }
  return true;
}

// Picks the entry nearest the preferred size; entries say 0 for 256.
size_t ChooseEntry(const Bytes& b, uint32_t count) {
  // Needs a count of at least 1 and a directory already checked to be complete.
  size_t best = 0;
  int best_distance = INT32_MAX;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + i * kDirectoryEntryBytes;
    const int w = b.U8(at) ? static_cast<int>(b.U8(at)) : 256, h = b.U8(at + 1) ? static_cast<int>(b.U8(at + 1)) : 256;
    const int distance = std::abs(w - kPreferredSide) + std::abs(h - kPreferredSide);
    // On a tie the earlier entry stays: 16x16 and 48x48 are both 32 away, so whichever is listed
    // first wins.
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// An icon or cursor directory with its pictures (a .cur file, or one frame
// of an .ani). Icons have no hot spot: theirs is the centre.
bool ReadIconFile(std::span<const uint8_t> data, CursorFrame* frame, std::string* why) {
  const Bytes b{data};
  if (!b.Has(0, 6) || b.U16(0) != 0) return Fail(why, "not a cursor file");
  const uint32_t type = b.U16(2), count = b.U16(4);
  if (type != 1 && type != 2) return Fail(why, "not a cursor file");
  if (count == 0 || count > kMaxDirectoryEntries) return Fail(why, "bad number of pictures");
  if (!b.Has(6, count * kDirectoryEntryBytes)) return Fail(why, "directory cut short");
  const size_t entry = 6 + ChooseEntry(b, count) * kDirectoryEntryBytes;
  const uint32_t size = b.U32(entry + 8), offset = b.U32(entry + 12);
  // The offset counts from the start of this icon's own data, also when the icon is a frame inside
  // an .ani.
  if (!b.Has(offset, size)) return Fail(why, "picture outside the file");
  if (!DecodeDib(b.Sub(offset, size), frame, why)) return false;
  if (type == 2) {
    // A hot spot outside the picture is pulled to its edge: 40 in a 32-pixel width becomes 31. The
    // decoded size is used, not the directory's, and it is at least 1.
    frame->hot_x = static_cast<int>(std::min<uint32_t>(b.U16(entry + 4), frame->width - 1));
    frame->hot_y = static_cast<int>(std::min<uint32_t>(b.U16(entry + 6), frame->height - 1));
  } else {
    frame->hot_x = frame->width / 2;
    frame->hot_y = frame->height / 2;
  }
  return true;
}

// --- animated cursors: a RIFF "ACON" file --------------------------------------

struct AniParts {
  bool has_header = false;
  uint32_t frame_count = 0, step_count = 0, jiffies = 0, flags = 0;
  std::vector<uint32_t> rates, sequence;
  std::vector<CursorFrame> frames;
};

constexpr uint32_t kAniFramesAreIcons = 1;
constexpr uint32_t kMaxStepMs = 60'000;

bool ReadU32List(const Bytes& chunk, std::vector<uint32_t>* out, std::string* why) {
  // One to three bytes left over at the end are ignored.
  const size_t n = chunk.data.size() / 4;
  if (n > kMaxCursorSteps) return Fail(why, "too many animation steps");
  out->resize(n);
  for (size_t i = 0; i < n; ++i) (*out)[i] = chunk.U32(i * 4);
  return true;
}

// Calls `each(id, body, offset of the body)` for the chunks of [begin, end).
template <typename Each>
bool WalkChunks(const Bytes& b, size_t begin, size_t end, Each each, std::string* why) {
  size_t at = begin;
  // `end` must not lie past the data, as the chunk header is read unchecked. The condition also
  // keeps the subtraction below from wrapping.
  while (at + 8 <= end) {
    const uint32_t size = b.U32(at + 4);
    if (size > end - at - 8) return Fail(why, "chunk outside the file");
    // The first argument is the offset of the chunk's header in `b`, where Tag can look up the id;
    // the body leaves out header and padding.
    if (!each(at, Bytes{b.Sub(at + 8, size)})) return false;
    // Chunks are padded to even length: a size of 5 advances by 14.
    at += 8 + size + (size & 1);
  }
  return true;
}

bool ReadFrameList(const Bytes& list, AniParts* p, std::string* why) {
  // Starts at 4 to step over the list's own "fram" tag.
  return WalkChunks(
      list, 4, list.data.size(),
      [&](size_t at, const Bytes& body) {
        if (!list.Tag(at, "icon")) return true;
        // Tested before decoding, so the limit also bounds the pixel memory.
        if (p->frames.size() == kMaxCursorFrames) return Fail(why, "too many animation frames");
        CursorFrame frame;
        if (!ReadIconFile(body.data, &frame, why)) return false;
        p->frames.push_back(std::move(frame));
        return true;
      },
      why);
}

bool ReadAniChunk(const Bytes& b, size_t at, const Bytes& body, AniParts* p, std::string* why) {
  if (b.Tag(at, "anih")) {
    if (!body.Has(0, 36)) return Fail(why, "animation header cut short");
    p->has_header = true;
    p->frame_count = body.U32(4);
    p->step_count = body.U32(8);
    p->jiffies = body.U32(28);
    p->flags = body.U32(32);
    return true;
  }
  if (b.Tag(at, "rate")) return ReadU32List(body, &p->rates, why);
  if (b.Tag(at, "seq ")) return ReadU32List(body, &p->sequence, why);
  if (b.Tag(at, "LIST") && body.Tag(0, "fram")) return ReadFrameList(body, p, why);
  return true;  // INFO lists and anything else we do not need
}

// Animation times count in jiffies of 1/60 s; a zero time would spin, so
// every step lasts at least one jiffy.
uint32_t JiffiesToMs(uint32_t jiffies) {
  // Adding 30 rounds to the nearest millisecond: 1 jiffy gives 17 and 10 give 167. The 64-bit
  // product cannot overflow before the cap is applied.
  const uint64_t ms = (uint64_t{std::max<uint32_t>(jiffies, 1)} * 1000 + 30) / 60;
  return static_cast<uint32_t>(std::min<uint64_t>(ms, kMaxStepMs));
}

bool BuildSteps(AniParts& p, CursorImages* out, std::string* why) {
  if (!p.has_header) return Fail(why, "no animation header");
  if (!(p.flags & kAniFramesAreIcons)) return Fail(why, "raw animation frames are not supported");
  if (p.frames.empty()) return Fail(why, "no animation frames");
  // A sequence decides the number of steps by its length; without one it is the header's count, or
  // one step a frame if that is 0.
  const size_t steps = p.sequence.empty() ? (p.step_count ? p.step_count : p.frames.size()) : p.sequence.size();
  if (steps == 0 || steps > kMaxCursorSteps) return Fail(why, "bad number of animation steps");
  for (size_t i = 0; i < steps; ++i) {
    const uint32_t frame = p.sequence.empty() ? static_cast<uint32_t>(i) : p.sequence[i];
    // This also catches a header count above the number of frames: 5 steps over 3 frames fail at
    // step 3.
    if (frame >= p.frames.size()) return Fail(why, "animation step names a missing frame");
    // Steps beyond the end of the rate list use the header's common time.
    const uint32_t jiffies = i < p.rates.size() ? p.rates[i] : p.jiffies;
    out->steps.push_back({frame, JiffiesToMs(jiffies)});
  }
  out->frames = std::move(p.frames);
  return true;
}

bool ReadAni(const Bytes& b, CursorImages* out, std::string* why) {
  if (!b.Has(0, 12) || !b.Tag(8, "ACON")) return Fail(why, "not an animated cursor");
  // The RIFF size leaves out the first 8 bytes. Data after the stated end is ignored, and a size
  // beyond the file is cut to what is there.
  const size_t end = std::min<size_t>(b.data.size(), size_t{b.U32(4)} + 8);
  AniParts parts;
  if (!WalkChunks(
          b, 12, end, [&](size_t at, const Bytes& body) { return ReadAniChunk(b, at, body, &parts, why); }, why))
    return false;
  return BuildSteps(parts, out, why);
}

}  // namespace

std::optional<CursorImages> ReadCursorFile(std::span<const uint8_t> bytes, std::string* why) {
  if (bytes.size() > kMaxCursorFileBytes) {
    Fail(why, "file too big for a cursor");
    return std::nullopt;
  }
  const Bytes b{bytes};
  CursorImages images;
  if (b.Tag(0, "RIFF")) {
    if (!ReadAni(b, &images, why)) return std::nullopt;
    return images;
  }
  CursorFrame frame;
  if (!ReadIconFile(bytes, &frame, why)) return std::nullopt;
  images.frames.push_back(std::move(frame));
  // The time of a lone step is not used for stepping; 1 keeps to the minimum that Step asks for.
  images.steps.push_back({0, 1});
  return images;
}

}  // namespace velq

namespace velq {

std::optional<CursorImages> LoadCursorFile(const std::string& path, std::string_view shown_name) {
  FileError error = FileError::kUnreadable;
  std::string why;
  std::optional<CursorImages> images;
  // The same limit is given to the reader, so an oversized file is reported through `error` here.
  if (auto bytes = ReadBoundedFile(path, kMaxCursorFileBytes, &error)) {
    images = ReadCursorFile(*bytes, &why);
  } else {
    why = error == FileError::kTooLarge     ? "file too big for a cursor"
          : error == FileError::kNotRegular ? "not a regular file"
          : error == FileError::kNotFound   ? "not found"
                                            : "cannot be read";
  }
  if (!images) Diagnostic("cursor file " + Utf8FromSjis(shown_name) + ": " + why);
  return images;
}

}  // namespace velq
