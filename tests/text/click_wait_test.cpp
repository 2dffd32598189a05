// The click wait: what ends it, what does not, autoclick, the right-click
// window erase and the animated wait cursors.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/commands.h"
#include "support/sound_fixtures.h"
#include "support/test_game.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

uint32_t ShowAndTime(TextFixture& f, const std::string& utf8) {
  const uint32_t start = f.platform().NowMs();
  EXPECT_EQ(f.Show(utf8), "");
  return f.platform().NowMs() - start;
}

TEST(ClickWait, AClickWhileTextIsDrawnDoesNotEndTheNextWait) {
  TextFixture f("20 click 10 10\n500 click 10 10\n");
  f.engine().text.window.speed_ms = 20;
  f.Show("あいうえお@か");
  EXPECT_GE(f.platform().NowMs(), 500u);
  EXPECT_EQ(f.History(), "あいうえおか\n");
}

struct KeyCase {
  std::string input;
  uint32_t ends_at_ms;
};

TEST(ClickWait, SpaceAndEnterEndTheWaitOtherKeysDoNot) {
  const KeyCase cases[] = {
      {"100 key space\n", 100},
      {"100 key enter\n", 100},
      {"100 key a\n200 key z\n300 click 5 5\n", 300},
      {"100 move 5 5\n150 click 5 5\n", 150},
  };
  for (const KeyCase& c : cases) {
    TextFixture f(c.input);
    f.engine().text.window.speed_ms = 0;
    EXPECT_EQ(ShowAndTime(f, "あ@"), c.ends_at_ms) << c.input;
  }
}

TEST(ClickWait, AutoclickEndsEveryWaitAndIgnoresRightClicks) {
  TextFixture f("500 rclick 10 10\n");
  Engine& e = f.engine();
  e.text.window.speed_ms = 0;
  e.text.autoclick_on = 1;
  e.text.autoclick_ms = 1000;
  // Two waits of a second; the three cells add a millisecond each.
  EXPECT_EQ(ShowAndTime(f, "あ@い\\う"), 2003u);
  EXPECT_EQ(e.text.text_in_composition, 1);
}

// The first fully covered pixel of the first cell, on the window picture.
bool TextVisible(TextFixture& f, const std::string& png) {
  PngImage image;
  EXPECT_TRUE(image.Load(png));
  for (int y = 16; y < 42; ++y)
    for (int x = 8; x < 34; ++x)
      if (f.Coverage(x, y) == 255) return image.At(x, y) == 0xFFFFFF;
  ADD_FAILURE() << "no covered pixel";
  return false;
}

TEST(ClickWait, RightClickHidesTheWindowUntilTheNextClickThenTheWaitGoesOn) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string before = (dir / "velq-text-before.png").string();
  const std::string hidden = (dir / "velq-text-hidden.png").string();
  const std::string back = (dir / "velq-text-back.png").string();
  TextFixture f("50 shot " + before + "\n100 rclick 10 10\n150 shot " + hidden + "\n200 click 10 10\n250 shot " + back +
                "\n300 click 10 10\n");
  f.engine().text.window.speed_ms = 0;
  EXPECT_EQ(ShowAndTime(f, "あ@"), 300u);
  EXPECT_TRUE(TextVisible(f, before));
  EXPECT_FALSE(TextVisible(f, hidden));
  EXPECT_TRUE(TextVisible(f, back));
  for (const auto& p : {before, hidden, back}) std::filesystem::remove(p);
}

TEST(ClickWait, ClickCommandIgnoresRightClicks) {
  TextFixture f("100 rclick 10 10\n200 click 10 10\n", 1000);
  f.engine().text.window.speed_ms = 0;
  f.Show("あ");
  cmd_click(f.engine());
  EXPECT_EQ(f.platform().NowMs(), 200u);
  EXPECT_EQ(f.engine().text.right_click_mode, 0);
}

// A cursor strip of `cells` cells, 10x10 each, opaque red.
void MakeCursor(Surface& s, int cells, AnimationMode mode) {
  s.Create(10 * cells, 10, 24);
  s.Fill(s.Bounds(), 255, 0, 0);
  s.cell_count = cells;
  s.cell_time_ms = 160;
  s.animation_mode = mode;
  s.mode = TransparencyMode::kCopy;
}

struct CursorCase {
  AnimationMode mode;
  int wait_ms;
  int cell;  // shown when the wait ends
};

// Three cells of 160 ms from the first frame: ping-pong runs 1, 2, 1, 0, 1;
// a loop starts again at 0; a strip played once stays on its last cell.
TEST(ClickWait, CursorStripsRunByTheirLoopMode) {
  const CursorCase cases[] = {
      {AnimationMode::kPingPong, 170, 1}, {AnimationMode::kPingPong, 330, 2}, {AnimationMode::kPingPong, 490, 1},
      {AnimationMode::kPingPong, 650, 0}, {AnimationMode::kPingPong, 810, 1}, {AnimationMode::kLoop, 330, 2},
      {AnimationMode::kLoop, 490, 0},     {AnimationMode::kOnce, 330, 2},     {AnimationMode::kOnce, 810, 2},
  };
  for (auto [mode, wait_ms, cell] : cases) {
    TextFixture f;
    Engine& e = f.engine();
    MakeCursor(e.text.wait_cursors[0].image, 3, mode);
    e.text.window.speed_ms = 0;
    e.text.autoclick_on = 1;
    e.text.autoclick_ms = wait_ms;
    f.Show("あ@");
    EXPECT_EQ(e.text.wait_cursors[0].image.current_cell, cell) << static_cast<int>(mode) << " " << wait_ms;
    EXPECT_EQ(e.text.wait_kind, WaitKind::kNone);
  }
}

// A per-cell time list holds each cell for its own time, as it does for an
// animated sprite: 100, 300 and 50 ms, looping.
TEST(ClickWait, CursorCellsStayForTheirOwnTimesFromAList) {
  const std::pair<int, int> cases[] = {{90, 0}, {200, 1}, {420, 2}, {500, 0}, {600, 1}};
  for (auto [wait_ms, cell] : cases) {
    TextFixture f;
    Engine& e = f.engine();
    Surface& cursor = e.text.wait_cursors[0].image;
    MakeCursor(cursor, 3, AnimationMode::kLoop);
    cursor.cell_time_ms = -1;
    cursor.cell_time_list = {100, 300, 50};
    e.text.window.speed_ms = 0;
    e.text.autoclick_on = 1;
    e.text.autoclick_ms = wait_ms;
    f.Show("あ@");
    EXPECT_EQ(cursor.current_cell, cell) << wait_ms;
  }
}

TEST(ClickWait, RelativeCursorSitsAfterTheLastCellAndIsRemovedAfterwards) {
  const std::string shot = (std::filesystem::temp_directory_path() / "velq-text-cursor.png").string();
  TextFixture f("400 shot " + shot + "\n500 click 1 1\n");
  Engine& e = f.engine();
  MakeCursor(e.text.wait_cursors[0].image, 2, AnimationMode::kLoop);
  e.text.wait_cursors[0].dx = 4;
  e.text.window.speed_ms = 0;
  f.Show("あ@");
  PngImage image;
  ASSERT_TRUE(image.Load(shot));
  // The cell after "あ" starts at x 8 + 26 = 34, y 16.
  EXPECT_EQ(image.At(38, 16), 0xFF0000u);
  EXPECT_EQ(image.At(47, 25), 0xFF0000u);
  EXPECT_NE(image.At(37, 16), 0xFF0000u);
  EXPECT_NE(image.At(48, 16), 0xFF0000u);
  // After the wait the area under the cursor is back.
  const uint8_t* p = e.graphics.display.Row(16) + 38 * 3;
  EXPECT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 255);
  std::filesystem::remove(shot);
}

TEST(ClickWait, OneCellCursorIsNeverDrawn) {
  TextFixture f("400 click 1 1\n");
  Engine& e = f.engine();
  MakeCursor(e.text.wait_cursors[1].image, 1, AnimationMode::kLoop);
  e.text.window.speed_ms = 0;
  f.Show("あ\\");
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = e.graphics.display.Row(y) + x * 3;
      ASSERT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 255) << x << "," << y;
    }
}

}  // namespace
}  // namespace velq::test

namespace velq::test {
namespace {

TEST(ClickWait, ClickVoicesPlayForTheirKindOfWaitButNotInSkipMode) {
  TempGame game;
  game.WriteBytes("tick.wav", ToneWave(50));
  game.WriteBytes("page.wav", ToneWave(50));
  ScopedChdir in_game(game.dir());
  TextFixture f("100 click 1 1\n200 click 1 1\n");
  Engine& e = f.engine();
  e.text.window.speed_ms = 0;
  e.sound.click_voice[0] = "tick.wav";
  e.sound.click_voice[1] = "page.wav";
  f.Show("あ@い\\");
  const std::string t = f.Transcript();
  const size_t tick = t.find("tick.wav"), page = t.find("page.wav");
  ASSERT_NE(tick, std::string::npos);
  ASSERT_NE(page, std::string::npos);
  EXPECT_LT(tick, page);

  TextFixture skip;
  skip.engine().text.window.speed_ms = 0;
  skip.engine().sound.click_voice[0] = "tick.wav";
  skip.engine().shell.skip_to_choice = 1;
  skip.Show("あ@");
  EXPECT_EQ(skip.Transcript().find("tick.wav"), std::string::npos);
}

}  // namespace
}  // namespace velq::test

namespace velq::test {
namespace {

// With right clicks switched off, or a system menu already open, a right
// click neither erases the window nor swallows the click that follows it.
TEST(ClickWait, RightClicksDoNothingWhenSwitchedOffOrAlreadyInAMenu) {
  for (int which = 0; which < 3; ++which) {
    TextFixture f("100 rclick 10 10\n200 click 10 10\n", 1000);
    Engine& e = f.engine();
    e.text.window.speed_ms = 0;
    if (which == 0) e.text.right_click_enabled = 0;
    if (which == 1) e.text.right_click_mode = -2;
    if (which == 2) e.text.system_menu_active = 1;
    f.Show("あ@");
    EXPECT_EQ(f.platform().NowMs(), 200u) << which;
    EXPECT_EQ(e.text.text_in_composition, 1) << which;
  }
}

}  // namespace
}  // namespace velq::test

namespace velq::test {
namespace {

// The skip mode ends a wait without blocking, but the wait still handles
// the message that is already queued, as every turn of it does.
TEST(ClickWait, InSkipModeTheWaitEndsAtOnceAfterHandlingAQueuedMessage) {
  TextFixture f;
  Engine& e = f.engine();
  e.text.window.speed_ms = 0;
  e.shell.skip_to_choice = 1;
  f.Show("あ");
  f.platform().PostMessage(Message{MessageKind::kCommand, 0, 0, kMenuPageMode});
  const uint32_t start = f.platform().NowMs();
  cmd_click(e);
  EXPECT_EQ(f.platform().NowMs(), start);
  EXPECT_EQ(e.shell.page_mode, 1);
}

}  // namespace
}  // namespace velq::test
