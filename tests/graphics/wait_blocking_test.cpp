// Waits block on the message queue until something is due: over ten
// seconds of virtual time a wait may look at an empty queue only a handful
// of times (each empty look at the headless queue moves the clock by 1 ms,
// so a polling wait would look thousands of times).
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/interpreter.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"
#include "recording_platform.h"
#include "support/test_game.h"
#include "text/text.h"

namespace velq::test {
namespace {

class CountingPlatform : public RecordingPlatform {
 public:
  using RecordingPlatform::RecordingPlatform;
  bool TakeMessage(Message* out) override {
    const bool taken = RecordingPlatform::TakeMessage(out);
    if (!taken) ++empty_polls;
    return taken;
  }
  void WaitMessage(uint32_t deadline_ms) override {
    // A wait that keeps asking to be woken at once would never end here:
    // the headless clock only moves towards a later deadline.
    if (++waits > 100000) throw std::runtime_error("the wait keeps waking at once");
    RecordingPlatform::WaitMessage(deadline_ms);
  }
  int empty_polls = 0;
  int waits = 0;
};

class WaitBlocking : public ::testing::Test {
 protected:
  WaitBlocking() : glyphs_(CreateGlyphRenderer()), platform_(*glyphs_), engine_(platform_) {
    CreateScreenSurfaces(engine_);
    BmpLayout strip;
    strip.width = 12, strip.height = 4;
    strip.color = [](int x, int) { return x < 4 ? 0xFF0000u : x < 8 ? 0x00FF00u : 0x0000FFu; };
    game_.WriteBytes("strip.bmp", MakeBmp(strip));
  }
  void Run(const std::string& name, const std::string& params) {
    ScopedChdir in(game_.dir());
    auto& script = engine_.core.script;
    script.text.assign(params.begin(), params.end());
    script.text.push_back('\n');
    script.text.push_back('\0');
    script.pos = 0;
    ExecuteCommand(engine_, name, RunMode::kGame);
  }
  // Runs a command and returns the virtual time it took.
  uint32_t Timed(const std::string& name, const std::string& params) {
    platform_.empty_polls = platform_.waits = 0;
    const uint32_t start = platform_.NowMs();
    Run(name, params);
    return platform_.NowMs() - start;
  }
  TempGame game_;
  std::unique_ptr<GlyphRenderer> glyphs_;
  CountingPlatform platform_;
  Engine engine_;
};

TEST_F(WaitBlocking, TimedWaitsSleepUntilTheNextTimerTick) {
  platform_.StartTimer(1, 100);
  for (const char* command : {"wait", "delay"}) {
    EXPECT_EQ(Timed(command, "10000"), 10000u) << command;
    EXPECT_LE(platform_.empty_polls, 5) << command;
    EXPECT_LE(platform_.waits, 10000 / 100 + 5) << command;  // one a timer tick
  }
  Run("resettimer", "");
  EXPECT_EQ(Timed("waittimer", "10000"), 10000u);
  EXPECT_LE(platform_.empty_polls, 10000 / 100 + 5);  // the pump before each wait
  EXPECT_LE(platform_.waits, 10000 / 100 + 5);
}

TEST_F(WaitBlocking, AnimationWakesTheWaitOnlyWhenACellIsDue) {
  Run("lsp", "0,\":c/3,250,0;strip.bmp\",0,0");
  Run("print", "1");
  EXPECT_EQ(Timed("wait", "10000"), 10000u);
  EXPECT_LE(platform_.waits, 10000 / 250 + 5);
  EXPECT_LE(platform_.empty_polls, 5);
  EXPECT_EQ(engine_.graphics.sprite_surfaces[0].current_cell, (10000 / 251) % 3);
}

TEST_F(WaitBlocking, CellsThatStayForAsLongAsCanBeWrittenDoNotWakeTheWait) {
  // "Forever" written as a huge cell time is held to the largest number.
  for (const char* tag : {":c/2,99999999999,0;", ":c/2,<2147483647,5>,0;", ":c/2,2147483646,0;"}) {
    Run("lsp", std::string("0,\"") + tag + "strip.bmp\",0,0");
    Run("print", "1");
    EXPECT_EQ(Timed("wait", "1000"), 1000u) << tag;
    EXPECT_LE(platform_.waits, 5) << tag;
    EXPECT_EQ(engine_.graphics.sprite_surfaces[0].current_cell, 0) << tag;
  }
}

TEST_F(WaitBlocking, TransitionStepsSleepForTheRestOfTheStep) {
  // Sixteen blinds steps of 625 ms, then the 30 ms effect blank.
  const PixelRect area{0, 0, 640, 480};
  platform_.empty_polls = platform_.waits = 0;
  const uint32_t start = platform_.NowMs();
  RunEffect(engine_, 2, 10000, "", &area);
  EXPECT_EQ(platform_.NowMs() - start, 10030u);
  EXPECT_LE(platform_.empty_polls, 2 * 17 + 5);
  EXPECT_LE(platform_.waits, 17 + 5);
}

// A list of choices blocks too: ten idle seconds cost one wake a timer
// tick, and the click at the end still picks its item.
TEST(ChoiceBlocking, AListWaitsWithoutPolling) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("10000 click 30 20\n", &events, &error)) << error;
  std::unique_ptr<GlyphRenderer> glyphs = CreateGlyphRenderer();
  CountingPlatform platform(*glyphs, events);
  Engine e(platform);
  CreateScreenSurfaces(e);
  e.text.current_face = Sjis("ＭＳ ゴシック");
  platform.StartTimer(1, 100);
  const std::string label = Sjis("一つ目");
  const std::string_view labels[] = {label, label};
  EXPECT_EQ(ChooseItem(e, 2, 0, 0, labels), 0);
  EXPECT_EQ(platform.NowMs(), 10000u);
  EXPECT_LE(platform.waits, 10000 / 100 + 10);
  EXPECT_LE(platform.empty_polls, 10000 / 100 + 10);
}

}  // namespace
}  // namespace velq::test
