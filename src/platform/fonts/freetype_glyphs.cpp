// Glyphs through FreeType: the outlines of the face a FontFinder names,
// anti-aliased at three times the cell size. The same code draws them on
// the desktop (fontconfig finds the file) and in the browser (the page
// ships the file), so both show the same pixels.
#include "platform/fonts/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYSTEM_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/encoding.h"

namespace velq {
namespace {

// The font file read through pread rather than mapped: a mapped Japanese
// font (several MiB) stays resident wherever its glyphs, tables and the
// pages the kernel maps around each of them were touched, while FreeType
// reading it keeps only the tables it needs and the glyph it loads.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  // A seek (count 0) succeeds when the offset is inside the file.
  return count == 0 ? (offset <= stream->size ? 0 : 1) : done;
}

void CloseFontFile(FT_Stream stream) {
  close(static_cast<int>(stream->descriptor.value));
  delete stream;
}

FT_Error OpenFontFile(FT_Library library, const std::string& path, int index, FT_Face* face) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FT_Err_Cannot_Open_Resource;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) {
    close(fd);
    return FT_Err_Cannot_Open_Resource;
  }
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(info.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadFontFile;
  stream->close = CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  // On failure too FreeType closes the stream (CloseFontFile).
  return FT_Open_Face(library, &args, index, face);
}

// The code point of one Shift-JIS character (one or two bytes), through
// the platform's CP932 conversion; nothing when the bytes are no character.
std::optional<uint32_t> CodePointOfSjis(std::string_view sjis) {
  const std::string utf8 = Utf8FromSjis(sjis);
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  uint32_t code = 0;
  size_t length = 0;
  if (utf8.empty()) return std::nullopt;
  if (b[0] < 0x80) {
    code = b[0], length = 1;
  } else if ((b[0] & 0xE0) == 0xC0) {
    code = b[0] & 0x1Fu, length = 2;
  } else if ((b[0] & 0xF0) == 0xE0) {
    code = b[0] & 0x0Fu, length = 3;
  } else if ((b[0] & 0xF8) == 0xF0) {
    code = b[0] & 0x07u, length = 4;
  }
  // One character exactly; the replacement character stands for bytes the
  // conversion could not take.
  if (length == 0 || utf8.size() != length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (b[i] & 0x3Fu);
  if (code == 0xFFFD) return std::nullopt;
  return code;
}

class FreeTypeGlyphs : public GlyphRenderer {
 public:
  explicit FreeTypeGlyphs(std::unique_ptr<FontFinder> finder) : finder_(std::move(finder)) {
    fc_ok_ = finder_->Ready();
    ft_ok_ = FT_Init_FreeType(&library_) == 0;
  }
  ~FreeTypeGlyphs() override {
    for (auto& [name, face] : faces_)
      if (face) FT_Done_Face(face);
    if (ft_ok_) FT_Done_FreeType(library_);
  }

  bool Usable() override { return fc_ok_ && ft_ok_ && FaceFor(Sjis("ＭＳ ゴシック")) != nullptr; }

  std::vector<std::string> FixedPitchFamilies() override { return finder_->FixedPitchFamilies(); }
  void DrawCell(const GlyphRequest& request, const char cell[2], int x, const GlyphTarget& target) override;

 private:
  FT_Face FaceFor(const std::string& sjis_name);
  FT_Face OpenFace(const std::string& sjis_name);
  std::vector<uint32_t> Decode(const char cell[2]);
  // One rendered character: coverage rows and where they sit in the cell.
  struct Bitmap {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;
  };
  struct GlyphKey {
    FT_Face face;
    uint32_t code;
    int width_px, height_px;
    bool bold;
    bool operator<(const GlyphKey& o) const {
      return std::tie(face, code, width_px, height_px, bold) <
             std::tie(o.face, o.code, o.width_px, o.height_px, o.bold);
    }
  };
  static constexpr size_t kCacheEntries = 2048;
  const Bitmap* Rasterise(FT_Face face, const GlyphRequest& request, uint32_t code);
  void DrawCodePoint(FT_Face face, const GlyphRequest& request, uint32_t code, int x, const GlyphTarget& target);

  std::unique_ptr<FontFinder> finder_;
  bool fc_ok_ = false, ft_ok_ = false;  // the finder is ready; FreeType started
  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face> faces_;  // by Shift-JIS face name; null: nothing usable
  // The size last set on each face, so that a page of cells sets it once.
  std::map<FT_Face, std::pair<int, int>> sizes_;
  std::map<GlyphKey, Bitmap> cache_;  // rendered characters, for text that repeats
};

FT_Face FreeTypeGlyphs::FaceFor(const std::string& sjis_name) {
  auto it = faces_.find(sjis_name);
  if (it != faces_.end()) return it->second;
  FT_Face face = (fc_ok_ && ft_ok_) ? OpenFace(sjis_name) : nullptr;
  faces_[sjis_name] = face;
  return face;
}

FT_Face FreeTypeGlyphs::OpenFace(const std::string& sjis_name) {
  const std::optional<FontFile> file = finder_->FileFor(sjis_name);
  if (!file) return nullptr;
  FT_Face face = nullptr;
  if (OpenFontFile(library_, file->path, file->index, &face) != 0) return nullptr;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return face;
}

std::vector<uint32_t> FreeTypeGlyphs::Decode(const char cell[2]) {
  std::vector<uint32_t> codes;
  if (IsSjisLead(static_cast<unsigned char>(cell[0]))) {
    if (auto code = CodePointOfSjis(std::string_view(cell, 2))) codes.push_back(*code);
    return codes;
  }
  for (int k = 0; k < 2; ++k) codes.push_back(CodePointOfSjis(std::string_view(cell + k, 1)).value_or(0));
  return codes;
}

void FreeTypeGlyphs::DrawCell(const GlyphRequest& request, const char cell[2], int x, const GlyphTarget& target) {
  FT_Face face = FaceFor(request.face);
  if (!face || request.height_px < 1 || request.width_px < 1) return;
  std::pair<int, int> size{request.width_px, request.height_px};
  if (sizes_[face] != size) {
    // A half-width character is width_px wide, a full-width one twice that.
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(2 * request.width_px), static_cast<FT_UInt>(request.height_px));
    sizes_[face] = size;
  }
  const std::vector<uint32_t> codes = Decode(cell);
  if (codes.size() == 1) {
    DrawCodePoint(face, request, codes[0], x, target);
  } else {
    for (size_t k = 0; k < codes.size(); ++k)
      DrawCodePoint(face, request, codes[k], x + static_cast<int>(k) * request.width_px, target);
  }
}

const FreeTypeGlyphs::Bitmap* FreeTypeGlyphs::Rasterise(FT_Face face, const GlyphRequest& request, uint32_t code) {
  const GlyphKey key{face, code, request.width_px, request.height_px, request.bold};
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
  // A page uses a few hundred characters; start over rather than grow
  // without bound when the face, size or text keep changing.
  if (cache_.size() >= kCacheEntries) cache_.clear();
  Bitmap& out = cache_[key];
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return &out;
  if (request.bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && !(face->style_flags & FT_STYLE_FLAG_BOLD)) {
    // Weight 700 on a face without a bold style: thicken the outline the way
    // a synthesised bold does.
    FT_Pos strength = std::max<FT_Pos>(64, request.height_px * 64 / 36);
    FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return &out;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // The cell's top is the top of the font's ascent; ascent plus descent
  // make the requested height.
  const int units = face->ascender - face->descender;
  const int baseline = units > 0 ? request.height_px * face->ascender / units : request.height_px * 7 / 8;
  out.left = face->glyph->bitmap_left;
  out.top = baseline - face->glyph->bitmap_top;
  out.width = static_cast<int>(bitmap.width);
  out.rows = static_cast<int>(bitmap.rows);
  out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
  for (int row = 0; row < out.rows; ++row)
    std::memcpy(out.coverage.data() + static_cast<size_t>(row) * out.width,
                bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, static_cast<size_t>(out.width));
  return &out;
}

void FreeTypeGlyphs::DrawCodePoint(FT_Face face, const GlyphRequest& request, uint32_t code, int x,
                                   const GlyphTarget& target) {
  if (code <= 0x20 || code == 0x3000) return;
  const Bitmap& bitmap = *Rasterise(face, request, code);
  const int left = x + bitmap.left;
  for (int row = 0; row < bitmap.rows; ++row) {
    const int ty = bitmap.top + row;
    if (ty < 0 || ty >= target.height) continue;
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(target.height - 1 - ty) * target.stride;
    const uint8_t* src = bitmap.coverage.data() + static_cast<size_t>(row) * bitmap.width;
    for (int col = 0; col < bitmap.width; ++col) {
      const int tx = left + col;
      if (tx < 0 || tx >= target.width || src[col] == 0) continue;
      uint8_t* p = line + tx * 3;
      // White painted over what is there by its coverage, as text drawn
      // onto a picture is: a second pass one pixel over (bold) overlaps the
      // first, and where both are partial the edge grows brighter.
      const int under = p[0];
      const uint8_t v = static_cast<uint8_t>(under + (255 - under) * src[col] / 255);
      p[0] = p[1] = p[2] = v;
    }
  }
}

}  // namespace

std::unique_ptr<GlyphRenderer> CreateFreeTypeGlyphs(std::unique_ptr<FontFinder> finder) {
  return std::make_unique<FreeTypeGlyphs>(std::move(finder));
}

}  // namespace velq
