// The glyph renderer's two halves: FreeType draws, a FontFinder says which
// font file stands for a face name. The desktop finds files through
// fontconfig; the browser has the one file its page ships.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts.h"

namespace velq {

struct FontFile {
  std::string path;
  int index = 0;  // the face within a collection
};

class FontFinder {
 public:
  virtual ~FontFinder() = default;
  // False when the lookup itself could not start.
  virtual bool Ready() = 0;
  // The file for a face name (Shift-JIS): the face itself or a Japanese
  // stand-in; nothing when there is no Japanese font at all. Asked once a
  // name.
  virtual std::optional<FontFile> FileFor(const std::string& sjis_name) = 0;
  // See GlyphRenderer::FixedPitchFamilies.
  virtual std::vector<std::string> FixedPitchFamilies() = 0;
};

std::unique_ptr<GlyphRenderer> CreateFreeTypeGlyphs(std::unique_ptr<FontFinder> finder);

}  // namespace velq
