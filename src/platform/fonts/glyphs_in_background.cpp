/*
 * Builds a glyph renderer on another thread and forwards calls to it. The constructor starts the
 * work; whichever call comes first collects the result from the future and keeps it for the later
 * ones.
 */
#include "platform/fonts/glyphs_in_background.h"

#include <future>
#include <string>
#include <utility>
#include <vector>

namespace velq {
namespace {

class GlyphsInBackground final : public GlyphRenderer {
 public:
  // The explicit async policy matters: the default one may put the work off until get() is called.
  explicit GlyphsInBackground(std::function<std::unique_ptr<GlyphRenderer>()> make)
      : made_(std::async(std::launch::async, std::move(make))) {}
  // The thread is waited for (the future of std::async does it) before the
  // renderer it made goes.
  ~GlyphsInBackground() override { made_ = {}; }

  void DrawCell(const GlyphRequest& request, const char cell[2], int x, const GlyphTarget& target) override {
    Ready().DrawCell(request, cell, x, target);
  }
  std::vector<std::string> FixedPitchFamilies() override { return Ready().FixedPitchFamilies(); }
  bool Usable() override { return Ready().Usable(); }

 private:
  GlyphRenderer& Ready() {
    // A future gives its result only once, so the kept pointer decides whether to ask. An
    // exception thrown by the maker comes out here.
    if (!glyphs_) glyphs_ = made_.get();
    return *glyphs_;
  }

  std::future<std::unique_ptr<GlyphRenderer>> made_;
  std::unique_ptr<GlyphRenderer> glyphs_;
};

}  // namespace

std::unique_ptr<GlyphRenderer> MakeGlyphsInBackground(std::function<std::unique_ptr<GlyphRenderer>()> make) {
  return std::make_unique<GlyphsInBackground>(std::move(make));
}

}  // namespace velq
