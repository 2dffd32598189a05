// The wait cursor handed to a display that shows its steps by itself: the
// screen must change exactly as it does when the engine wakes for every
// step, and the strip must stand where it would have.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "core/wait.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

// A headless backend with a simulated display in front of the window
// picture: presents show the picture's area, frames handed over show at
// their times, and the end of a hand-over shows the picture again. Every
// change of what the display shows is kept as (time, hash of the screen).
class AheadPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  bool takes = true;                   // CanShowFramesAhead
  std::optional<uint32_t> lose_at_ms;  // the hand-over ends by itself then (a window change)
  int handed = 0;
  std::vector<std::pair<uint32_t, size_t>> timeline;

  bool CanShowFramesAhead() override { return takes; }
  bool ShowFramesAhead(const FramesAhead& ahead) override {
    DropFramesAhead();
    ahead_ = ahead;
    next_ = 0;
    showing_ = true;
    ++handed;
    Catch();
    return true;
  }
  bool FramesAheadShowing() override {
    Catch();
    return showing_;
  }
  void DropFramesAhead() override {
    Catch();
    if (!showing_) return;
    showing_ = false;
    Reveal(ahead_.area);
  }
  void Present(const PixelRect& area) override {
    Catch();
    Reveal(area);
    if (showing_ && !Intersect(area, ahead_.area).Empty()) DropFramesAhead();
  }
  void WaitMessage(uint32_t deadline_ms) override {
    if (showing_ && lose_at_ms) {
      const uint32_t now = NowMs();
      HeadlessPlatform::WaitMessage(ClockSooner(now, deadline_ms, std::max(*lose_at_ms, now)));
      if (ClockReached(NowMs(), *lose_at_ms)) {
        lose_at_ms.reset();
        Catch();
        KeepShownFrame();
        DropFramesAhead();
      }
      return;
    }
    HeadlessPlatform::WaitMessage(deadline_ms);
    Catch();
  }
  // What shows when the run is over.
  void Finish() { Catch(); }

 private:
  // The frames that have come due go up, each at its own time.
  void Catch() {
    while (showing_ && next_ < ahead_.frames.size() && ClockReached(NowMs(), ahead_.frames[next_].due_ms)) {
      const auto& frame = ahead_.frames[next_++];
      const std::vector<uint8_t>& picture = ahead_.pictures.at(frame.picture);
      const PixelRect& a = ahead_.area;
      for (int j = 0; j < a.Height(); ++j)
        std::copy_n(picture.begin() + static_cast<ptrdiff_t>(j) * a.Width() * 3, a.Width() * 3,
                    screen_.PixelAt(a.left, a.top + j));
      Record(frame.due_ms);
    }
  }
  // Ending by itself, the hand-over leaves the frame up in the picture.
  void KeepShownFrame() {
    if (next_ == 0) return;
    const std::vector<uint8_t>& picture = ahead_.pictures.at(ahead_.frames[next_ - 1].picture);
    const PixelRect& a = ahead_.area;
    for (int j = 0; j < a.Height(); ++j)
      std::copy_n(picture.begin() + static_cast<ptrdiff_t>(j) * a.Width() * 3, a.Width() * 3,
                  Picture().PixelAt(a.left, a.top + j));
  }
  void Reveal(const PixelRect& area) {
    const PixelRect a = Intersect(area, kScreenRect);
    for (int y = a.top; y < a.bottom; ++y)
      std::copy_n(Picture().PixelAt(a.left, y), a.Width() * 3, screen_.PixelAt(a.left, y));
    Record(NowMs());
  }
  void Record(uint32_t at_ms) {
    const size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(screen_.pixels.data()), screen_.pixels.size()));
    if (timeline.empty() || timeline.back().second != hash) timeline.emplace_back(at_ms, hash);
  }

  FramesAhead ahead_;
  size_t next_ = 0;
  bool showing_ = false;
  WindowPicture screen_;
};

// A strip of three 10x10 cells, each its own colour.
void MakeStrip(Surface& s, AnimationMode mode, std::vector<int32_t> times) {
  s.Create(30, 10, 24);
  s.Fill({0, 0, 10, 10}, 255, 0, 0);
  s.Fill({10, 0, 20, 10}, 0, 255, 0);
  s.Fill({20, 0, 30, 10}, 0, 0, 255);
  s.cell_count = 3;
  s.animation_mode = mode;
  s.mode = TransparencyMode::kCopy;
  if (times.size() == 1) {
    s.cell_time_ms = times[0];
  } else {
    s.cell_time_ms = -1;
    s.cell_time_list = std::move(times);
  }
}

struct Played {
  std::vector<std::pair<uint32_t, size_t>> timeline;
  int handed = 0;
  int32_t cell = 0, step = 0;
  uint32_t timestamp_ms = 0;
  size_t picture = 0;  // hash of the window picture at the end
};

struct AheadCase {
  AnimationMode mode;
  std::vector<int32_t> times;
  uint32_t click_ms;
  std::optional<uint32_t> lose_at_ms;
};

Played Play(const AheadCase& c, bool takes, const std::function<void(Engine&)>& also = nullptr) {
  AheadPlatform* platform = nullptr;
  TextFixture f(std::to_string(c.click_ms) + " click 10 10\n", 600000,
                [&](HeadlessOptions options, std::vector<InputEvent> events, GlyphRenderer& glyphs) {
                  auto p = std::make_unique<AheadPlatform>(options, std::move(events), glyphs);
                  platform = p.get();
                  return p;
                });
  platform->takes = takes;
  platform->lose_at_ms = c.lose_at_ms;
  Engine& e = f.engine();
  e.text.window.speed_ms = 0;
  Surface& strip = e.text.wait_cursors[0].image;
  MakeStrip(strip, c.mode, c.times);
  if (also) also(e);
  EXPECT_EQ(f.Show("あ@い"), "");
  platform->Finish();
  const WindowPicture& picture = platform->Picture();
  return Played{platform->timeline,
                platform->handed,
                strip.current_cell,
                strip.animation_step,
                strip.animation_timestamp_ms,
                std::hash<std::string_view>{}(
                    std::string_view(reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size()))};
}

TEST(CursorAhead, TheDisplayShowsTheStepsTheEngineWouldHaveDrawn) {
  const AheadCase cases[] = {
      {AnimationMode::kLoop, {160}, 100, {}},            // ends before the first step
      {AnimationMode::kLoop, {160}, 1000, {}},           //
      {AnimationMode::kPingPong, {160}, 1000, {}},       //
      {AnimationMode::kOnce, {160}, 1000, {}},           // held on its last cell
      {AnimationMode::kLoop, {100, 300, 50}, 1000, {}},  // a time a cell
      {AnimationMode::kLoop, {160}, 65000, {}},          // beyond two hand-overs
      {AnimationMode::kPingPong, {160}, 2000, 555},      // a window change in between
      {AnimationMode::kLoop, {160}, 2000, 483},          // ... on a step's very time
  };
  for (const AheadCase& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.mode)) + " click " + std::to_string(c.click_ms) +
                             " lose " + std::to_string(c.lose_at_ms.value_or(0));
    const Played own = Play(c, false), ahead = Play(c, true);
    EXPECT_EQ(own.handed, 0) << what;
    EXPECT_GE(ahead.handed, c.click_ms > 60000 || c.lose_at_ms ? 2 : 1) << what;
    EXPECT_EQ(ahead.timeline, own.timeline) << what;
    EXPECT_GE(own.timeline.size(), c.click_ms >= 1000 ? 5u : 3u) << what;  // the steps show
    EXPECT_EQ(std::tie(ahead.cell, ahead.step, ahead.timestamp_ms), std::tie(own.cell, own.step, own.timestamp_ms))
        << what;
    EXPECT_EQ(ahead.picture, own.picture) << what;
  }
}

// Nothing is handed over where the engine must wake anyway or the display
// could not keep up: another strip moving on the screen, cells shorter
// than a refresh.
TEST(CursorAhead, StaysTheEnginesWhenSomethingElseMovesOrItStepsTooFast) {
  const AheadCase slow{AnimationMode::kLoop, {160}, 1000, {}};
  const Played with_sprite = Play(slow, true, [](Engine& e) {
    e.graphics.pictures.sprites[0] = SpriteInfo{"s.bmp", 300, 300, 1};
    MakeStrip(e.graphics.sprite_surfaces[0], AnimationMode::kLoop, {200});
  });
  EXPECT_EQ(with_sprite.handed, 0);
  const Played fast = Play({AnimationMode::kLoop, {5}, 1000, {}}, true);
  EXPECT_EQ(fast.handed, 0);
  EXPECT_EQ(fast.cell, Play({AnimationMode::kLoop, {5}, 1000, {}}, false).cell);
}

}  // namespace
}  // namespace velq::test
