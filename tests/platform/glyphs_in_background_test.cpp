// A glyph renderer made on a thread of its own: it is made away from the
// thread that asks for it, every call waits for it and reaches it, and the
// wrapper's end waits for a making still going on.
#include "platform/fonts/glyphs_in_background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velq::test {
namespace {

struct Seen {
  std::thread::id made_on;
  std::atomic<bool> made{false};
  std::atomic<bool> destroyed{false};
  int cells = 0;
};

class FakeGlyphs : public GlyphRenderer {
 public:
  explicit FakeGlyphs(Seen& seen) : seen_(seen) {}
  ~FakeGlyphs() override { seen_.destroyed = true; }
  void DrawCell(const GlyphRequest&, const char cell[2], int x, const GlyphTarget& target) override {
    ++seen_.cells;
    target.pixels[x] = static_cast<uint8_t>(cell[0]);
  }
  std::vector<std::string> FixedPitchFamilies() override { return {"a", "b"}; }
  bool Usable() override { return true; }

 private:
  Seen& seen_;
};

// A making slow enough that the first call surely comes before its end.
std::unique_ptr<GlyphRenderer> SlowMake(Seen& seen) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  seen.made_on = std::this_thread::get_id();
  seen.made = true;
  return std::make_unique<FakeGlyphs>(seen);
}

TEST(GlyphsInBackground, EveryCallWaitsForTheRendererMadeOnAnotherThread) {
  Seen seen;
  auto glyphs = MakeGlyphsInBackground([&] { return SlowMake(seen); });
  EXPECT_TRUE(glyphs->Usable());
  EXPECT_TRUE(seen.made);
  EXPECT_NE(seen.made_on, std::this_thread::get_id());
  EXPECT_EQ(glyphs->FixedPitchFamilies(), (std::vector<std::string>{"a", "b"}));
  uint8_t pixels[4] = {};
  glyphs->DrawCell(GlyphRequest{}, "Z ", 2, GlyphTarget{pixels, 4, 1, 4});
  EXPECT_EQ(seen.cells, 1);
  EXPECT_EQ(pixels[2], 'Z');
  glyphs.reset();
  EXPECT_TRUE(seen.destroyed);
}

TEST(GlyphsInBackground, EndingBeforeAnyCallWaitsForTheMakingAndDropsWhatItMade) {
  Seen seen;
  auto glyphs = MakeGlyphsInBackground([&] { return SlowMake(seen); });
  glyphs.reset();
  EXPECT_TRUE(seen.made);
  EXPECT_TRUE(seen.destroyed);
}

}  // namespace
}  // namespace velq::test
