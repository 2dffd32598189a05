#include "platform/web/web_glyphs.h"

#include <sys/stat.h>

#include "platform/encoding.h"
#include "platform/fonts/freetype_glyphs.h"

namespace velq {
namespace {

// Every face name stands for the shipped font, as every Windows face does
// on a desktop with only IPAGothic installed.
class ShippedFontFinder : public FontFinder {
 public:
  bool Ready() override {
    struct stat st {};
    return stat(kWebFontFile, &st) == 0 && S_ISREG(st.st_mode);
  }
  std::optional<FontFile> FileFor(const std::string&) override { return FontFile{kWebFontFile, 0}; }
  std::vector<std::string> FixedPitchFamilies() override { return {Sjis("IPAGothic")}; }
};

}  // namespace

std::unique_ptr<GlyphRenderer> CreateWebGlyphs() {
  return CreateFreeTypeGlyphs(std::make_unique<ShippedFontFinder>());
}

}  // namespace velq
