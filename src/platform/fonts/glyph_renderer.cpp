// Glyphs through fontconfig (which installed file stands for a face name)
// and FreeType (the outlines, anti-aliased at three times the cell size).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYSTEM_H
#include <fcntl.h>
#include <iconv.h>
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
#include "platform/fonts.h"

namespace velq {
namespace {

// Installed Japanese fixed-pitch families that stand in for the faces every
// Windows game names, best first.
const char* const kFallbackFamilies[] = {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"};
const char* const kMinchoFamilies[] = {"IPAMincho", "IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"};

bool IsWindowsGothic(const std::string& utf8) {
  static const char* const kNames[] = {"ＭＳ ゴシック",  "ＭＳ Ｐゴシック",  "MS Gothic", "MS PGothic", "MS UI Gothic",
                                       "ＭＳ　ゴシック", "ＭＳ　Ｐゴシック", "Osaka",     "Osaka−等幅", "メイリオ",
                                       "Meiryo"};
  return std::find(std::begin(kNames), std::end(kNames), utf8) != std::end(kNames);
}

bool IsWindowsMincho(const std::string& utf8) {
  static const char* const kNames[] = {"ＭＳ 明朝",  "ＭＳ Ｐ明朝", "MS Mincho",
                                       "MS PMincho", "ＭＳ　明朝",  "ＭＳ　Ｐ明朝"};
  return std::find(std::begin(kNames), std::end(kNames), utf8) != std::end(kNames);
}

bool SameFamily(const char* a, const char* b) {
  return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a), reinterpret_cast<const FcChar8*>(b)) == 0;
}

// The file of an installed family with exactly this name (any of its
// localised names), or nothing.
std::optional<std::pair<std::string, int>> FindFamilyFile(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::optional<std::pair<std::string, int>> found;
  int best_weight = 1 << 30;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
    // Prefer the regular weight: bold is drawn by the engine.
    int distance = std::abs(weight - FC_WEIGHT_REGULAR);
    if (distance < best_weight) {
      best_weight = distance;
      found = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Any installed font with Japanese coverage, fixed pitch preferred.
std::optional<std::pair<std::string, int>> FindAnyJapanese() {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SPACING, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::optional<std::pair<std::string, int>> found;
  bool found_fixed = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0, spacing = FC_PROPORTIONAL;
    FcBool outline = FcFalse;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
    if (!outline) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
    bool fixed = spacing == FC_MONO || spacing == FC_DUAL;
    if (!found || (fixed && !found_fixed)) {
      found = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
      found_fixed = fixed;
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  return found;
}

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

class FreeTypeGlyphs : public GlyphRenderer {
 public:
  FreeTypeGlyphs() {
    fc_ok_ = FcInit() == FcTrue;
    ft_ok_ = FT_Init_FreeType(&library_) == 0;
    to_utf32_ = iconv_open("UTF-32LE", "CP932");
  }
  ~FreeTypeGlyphs() override {
    for (auto& [name, face] : faces_)
      if (face) FT_Done_Face(face);
    if (ft_ok_) FT_Done_FreeType(library_);
    if (to_utf32_ != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf32_);
  }

  bool Usable() override { return fc_ok_ && ft_ok_ && FaceFor(Sjis("ＭＳ ゴシック")) != nullptr; }

  std::vector<std::string> FixedPitchFamilies() override;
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

  bool fc_ok_ = false, ft_ok_ = false;
  FT_Library library_ = nullptr;
  iconv_t to_utf32_ = reinterpret_cast<iconv_t>(-1);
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
  const std::string name = Utf8FromSjis(sjis_name);
  std::vector<std::string> candidates;
  if (IsWindowsMincho(name)) {
    candidates.assign(std::begin(kMinchoFamilies), std::end(kMinchoFamilies));
  } else {
    if (!IsWindowsGothic(name) && !name.empty()) candidates.push_back(name);
    candidates.insert(candidates.end(), std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
  }
  std::optional<std::pair<std::string, int>> file;
  for (const auto& family : candidates)
    if ((file = FindFamilyFile(family))) break;
  if (!file) file = FindAnyJapanese();
  if (!file) return nullptr;
  FT_Face face = nullptr;
  if (OpenFontFile(library_, file->first, file->second, &face) != 0) return nullptr;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return face;
}

std::vector<uint32_t> FreeTypeGlyphs::Decode(const char cell[2]) {
  std::vector<uint32_t> codes;
  auto convert = [&](const char* bytes, size_t length) -> std::optional<uint32_t> {
    if (to_utf32_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char* in = const_cast<char*>(bytes);
    uint32_t code = 0;
    char* out = reinterpret_cast<char*>(&code);
    size_t in_left = length, out_left = sizeof code;
    iconv(to_utf32_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to_utf32_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || out_left != 0)
      return std::nullopt;
    return code;  // UTF-32LE read on a little-endian machine
  };
  if (IsSjisLead(static_cast<unsigned char>(cell[0]))) {
    if (auto code = convert(cell, 2)) codes.push_back(*code);
    return codes;
  }
  for (int k = 0; k < 2; ++k) codes.push_back(convert(cell + k, 1).value_or(0));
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

std::vector<std::string> FreeTypeGlyphs::FixedPitchFamilies() {
  std::vector<std::string> out;
  if (!fc_ok_) return out;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    int spacing = FC_PROPORTIONAL;
    FcChar8* family = nullptr;
    FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
    if (spacing != FC_MONO && spacing != FC_DUAL) continue;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    const char* name = reinterpret_cast<const char*>(family);
    if (name[0] == '@') continue;
    std::string sjis = Sjis(name);
    if (std::none_of(out.begin(), out.end(), [&](const std::string& s) { return SameFamily(s.c_str(), sjis.c_str()); }))
      out.push_back(sjis);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  return out;
}

}  // namespace

std::unique_ptr<GlyphRenderer> CreateGlyphRenderer() {
  return std::make_unique<FreeTypeGlyphs>();
}

}  // namespace velq

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses one small block on every start;
// the leak checker of sanitizer builds must not count it as ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
