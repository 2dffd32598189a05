#include "platform/fonts.h"

namespace velq {
namespace {

class NoGlyphs : public GlyphRenderer {
 public:
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

}  // namespace

std::unique_ptr<GlyphRenderer> CreateGlyphRenderer() { return std::make_unique<NoGlyphs>(); }

}  // namespace velq
