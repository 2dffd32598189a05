// The font files behind face names, through fontconfig; FreeType draws
// the glyphs (freetype_glyphs.cpp).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/fonts.h"
#include "platform/fonts/freetype_glyphs.h"

namespace velq {
namespace {

// Installed Japanese fixed-pitch families that stand in for the faces every
// Windows game names, best first.
const char* const kFallbackFamilies[] = {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"};
// Tried in order like the list above. Only the first is a Mincho face; the gothic ones after it
// keep Japanese text readable when it is not installed.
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
std::optional<FontFile> FindFamilyFile(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, nullptr);
  // FcFontList returns only fonts that match the pattern, without the substitution FcFontMatch
  // does. A family that is not installed therefore gives an empty set, and the caller can go on to
  // its next candidate.
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::optional<FontFile> found;
  int best_weight = 1 << 30;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    // These values stay when the font does not report the property: the first face of the file,
    // and a weight that counts as regular.
    int index = 0, weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
    // Prefer the regular weight: bold is drawn by the engine.
    int distance = std::abs(weight - FC_WEIGHT_REGULAR);
    // On a tie the font listed first stays. With regular at 80, a medium face (100) is 20 away and
    // a bold one (200) is 120 away, so medium wins whichever comes first.
    if (distance < best_weight) {
      best_weight = distance;
      // The string behind `file` belongs to the set, so it is copied before the set is destroyed
      // below.
      found = FontFile{std::string(reinterpret_cast<char*>(file)), index};
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// Any installed font with Japanese coverage, fixed pitch preferred.
std::optional<FontFile> FindAnyJapanese() {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  // The pattern takes its own copy of the language set, which is why `langs` is destroyed
  // separately at the end.
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SPACING, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  std::optional<FontFile> found;
  bool found_fixed = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0, spacing = FC_PROPORTIONAL;
    FcBool outline = FcFalse;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
    // The renderer loads glyphs with FT_LOAD_NO_BITMAP, so a font holding only bitmaps would draw
    // nothing.
    if (!outline) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
    // Dual spacing counts as fixed: half-width and full-width characters each keep one width, as
    // the text cells need.
    bool fixed = spacing == FC_MONO || spacing == FC_DUAL;
    // The first usable font is kept until the first fixed-pitch one replaces it; after that
    // nothing does. Of a proportional, a mono and a dual font in that order, the mono one is
    // returned.
    if (!found || (fixed && !found_fixed)) {
      found = FontFile{std::string(reinterpret_cast<char*>(file)), index};
      found_fixed = fixed;
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  return found;
}

// Which installed file stands for a face name: the family itself when it
// is installed (other than the Windows faces), else a Japanese stand-in.
class FontconfigFinder : public FontFinder {
 public:
  // FcInit loads the configuration and the font list, so constructing the finder is the slow step.
  // When it fails, the renderer does not ask for files at all.
  FontconfigFinder() : ready_(FcInit() == FcTrue) {}
  bool Ready() override { return ready_; }
  std::optional<FontFile> FileFor(const std::string& sjis_name) override;
  std::vector<std::string> FixedPitchFamilies() override;

 private:
  bool ready_;
};

std::optional<FontFile> FontconfigFinder::FileFor(const std::string& sjis_name) {
  const std::string name = Utf8FromSjis(sjis_name);
  std::vector<std::string> candidates;
  if (IsWindowsMincho(name)) {
    candidates.assign(std::begin(kMinchoFamilies), std::end(kMinchoFamilies));
  } else {
    if (!IsWindowsGothic(name) && !name.empty()) candidates.push_back(name);
    candidates.insert(candidates.end(), std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
  }
  std::optional<FontFile> file;
  for (const auto& family : candidates)
    if ((file = FindFamilyFile(family))) break;
  // Reached with `file` empty only when every candidate failed, as the loop stops at the first
  // hit.
  if (!file) file = FindAnyJapanese();
  return file;
}

std::vector<std::string> FontconfigFinder::FixedPitchFamilies() {
  std::vector<std::string> out;
  // The renderer forwards this call without checking Ready(), so the check is made here.
  if (!ready_) return out;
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
    // A font that reports no spacing keeps the proportional default and is left out.
    if (spacing != FC_MONO && spacing != FC_DUAL) continue;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    const char* name = reinterpret_cast<const char*>(family);
    // A leading '@' marks the vertical-writing variant of a face on Windows; the menu leaves such
    // names out.
    if (name[0] == '@') continue;
    std::string sjis = Sjis(name);
    // One family can come up several times in the set. Only its first appearance is added, which
    // keeps fontconfig's order.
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
  // The finder is constructed here, so fontconfig's start-up runs on the calling thread.
  return CreateFreeTypeGlyphs(std::make_unique<FontconfigFinder>());
}

}  // namespace velq

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses one small block on every start;
// the leak checker of sanitizer builds must not count it as ours.
extern "C" const char* __lsan_default_suppressions() {
  // The pattern matches allocations made through the library, so a pattern or set that code here
  // forgets to destroy goes unreported too.
  return "leak:libfontconfig.so\n";
}
#endif
