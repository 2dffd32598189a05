// Picture buttons and the arrow keys: the highlight moves by where the
// buttons stand, only onto buttons the mouse could light, stops at the
// edges, lights exactly as the hover does, and Enter or Space returns what
// a click on the lit button would.
#include <gtest/gtest.h>

#include "command_harness.h"
#include "graphics/button_navigation.h"

namespace velq::test {
namespace {

constexpr uint32_t kScreen = 0x203040;

// Button n's lit picture is a block of its own colour.
uint32_t LitColor(int n) {
  return 0x101010u * static_cast<uint32_t>(n) + 0x0F0000u;
}

// "number,x,y,width,height" per button; each lit picture is cut from row
// 10 * (number - 1) of the button image.
void DefineButtons(CommandHarness& h, const std::vector<std::string>& buttons) {
  BmpLayout pictures;
  pictures.width = 40, pictures.height = 100;
  pictures.color = [](int, int y) { return LitColor(y / 10 + 1); };
  h.game().WriteBytes("buttons.bmp", MakeBmp(pictures));
  Engine& e = h.engine();
  for (Surface* s : {&e.graphics.screen, &e.graphics.display}) s->Fill(kScreenRect, 0x20, 0x30, 0x40);
  CopyDisplayToWindow(e, kScreenRect);
  ASSERT_EQ(h.Run("btndef", "\"buttons.bmp\""), "");
  for (const std::string& b : buttons) {
    const int number = std::stoi(b);
    ASSERT_EQ(h.Run("btn", b + ",0," + std::to_string(10 * (number - 1))), "") << b;
  }
}

// "<ms> <event>" lines, one every 10 ms from 10.
std::string Input(const std::vector<std::string>& events) {
  std::string out;
  int ms = 10;
  for (const std::string& ev : events) {
    out += std::to_string(ms) + " " + ev + "\n";
    ms += 10;
  }
  return out;
}

// A grid of four: 1 2 on top, 3 4 below.
const std::vector<std::string> kGrid = {"1,10,10,20,10", "2,100,10,20,10", "3,10,100,20,10", "4,100,100,20,10"};

int32_t WaitResult(const std::vector<std::string>& buttons, const std::vector<std::string>& events) {
  CommandHarness h(Input(events));
  DefineButtons(h, buttons);
  EXPECT_EQ(h.Run("btnwait", "%5"), "");
  return h.engine().core.vars.num[5];
}

TEST(ButtonKeys, TheArrowsMoveBetweenButtonsByWhereTheyStand) {
  const struct Case {
    const char* what;
    std::vector<std::string> events;
    int32_t result;
  } cases[] = {
      {"down first: the first in reading order", {"key down", "key enter"}, 1},
      {"right first: the same", {"key right", "key space"}, 1},
      {"up first: the last", {"key up", "key enter"}, 4},
      {"left first: the same", {"key left", "key enter"}, 4},
      {"right of 1", {"key down", "key right", "key enter"}, 2},
      {"below 1", {"key down", "key down", "key enter"}, 3},
      {"below 2", {"key down", "key right", "key down", "key enter"}, 4},
      {"left of 4", {"key up", "key left", "key enter"}, 3},
      {"above 4", {"key up", "key up", "key enter"}, 2},
      {"stops at the left edge", {"key down", "key left", "key enter"}, 1},
      {"stops at the top", {"key down", "key up", "key enter"}, 1},
      {"stops at the right", {"key down", "key right", "key right", "key right", "key enter"}, 2},
      {"stops at the bottom", {"key up", "key down", "key down", "key enter"}, 4},
      {"from the button under the mouse", {"move 15 15", "key right", "key enter"}, 2},
      {"the mouse takes over", {"key down", "move 105 105", "key enter"}, 4},
      {"the mouse moved off: Enter is the click outside", {"key down", "move 300 300", "key enter"}, 0},
      {"nothing lit: Enter does as before", {"key enter"}, 0},
      {"a click still takes what it is on", {"key down", "click 105 15"}, 2},
      {"a right click still cancels", {"key down", "rclick 15 15"}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(WaitResult(kGrid, c.events), c.result) << c.what;
}

// Only buttons the mouse could light: not one hidden under a later one, not
// one off the screen, not one of no size.
TEST(ButtonKeys, TheArrowsSkipButtonsThePointerCannotLight) {
  const std::vector<std::string> buttons = {"1,10,10,20,10", "2,10,10,20,10", "3,700,10,20,10", "4,200,10,0,10",
                                            "5,100,10,20,10"};
  const struct Case {
    const char* what;
    std::vector<std::string> events;
    int32_t result;
  } cases[] = {
      {"the first: 2 covers 1", {"key down", "key enter"}, 2},
      {"the last: 5, not 3 off the screen", {"key up", "key enter"}, 5},
      {"right of 2: 5, past 4 of no width", {"key down", "key right", "key enter"}, 5},
      {"and no further", {"key down", "key right", "key right", "key enter"}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(WaitResult(buttons, c.events), c.result) << c.what;
}

// The window after the keys is the window after the same hover: the lit
// picture where the button is, and the one lit before put back. Enter ends
// both waits and leaves the lit button as it is.
TEST(ButtonKeys, AKeyHighlightIsTheHoverPixelForPixel) {
  auto window_after = [](std::vector<std::string> events, int32_t result) {
    events.push_back("key enter");
    CommandHarness h(Input(events));
    DefineButtons(h, kGrid);
    EXPECT_EQ(h.Run("btnwait", "%5"), "");
    EXPECT_EQ(h.engine().core.vars.num[5], result);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) pixels.push_back(h.Window(x, y));
    return pixels;
  };
  const struct Case {
    const char* what;
    std::vector<std::string> keys, mouse;
    int lit;
    int x, y;  // inside the lit button
  } cases[] = {
      {"the first", {"key down"}, {"move 15 15"}, 1, 12, 12},
      {"the second, from the first", {"key down", "key right"}, {"move 15 15", "move 105 15"}, 2, 102, 12},
      {"the last", {"key up"}, {"move 105 105"}, 4, 102, 102},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> by_keys = window_after(c.keys, c.lit);
    EXPECT_TRUE(by_keys == window_after(c.mouse, c.lit)) << c.what;
    EXPECT_EQ(by_keys[static_cast<size_t>(c.y) * kScreenWidth + static_cast<size_t>(c.x)], LitColor(c.lit)) << c.what;
    EXPECT_EQ(by_keys[static_cast<size_t>(300) * kScreenWidth + 300], kScreen) << c.what;
  }
}

TEST(ButtonKeys, NearestInTheArrowsDirection) {
  ButtonTable table;
  auto add = [&](int x, int y) {
    Button& b = table.buttons[static_cast<size_t>(table.count++)];
    b.x = x, b.y = y, b.width = 20, b.height = 10, b.right = x + 19, b.bottom = y + 9;
  };
  add(100, 100);  // 0: the start
  add(200, 130);  // 1: right and a little down
  add(400, 100);  // 2: right, level but far
  add(110, 300);  // 3: down, a little right
  add(300, 400);  // 4: down and right, more down
  const ButtonLayout layout = LayOutButtons(table);
  EXPECT_EQ(NextButton(layout, 0, Control::kRight), 1);
  EXPECT_EQ(NextButton(layout, 0, Control::kDown), 3);
  EXPECT_EQ(NextButton(layout, 0, Control::kLeft), 0);
  EXPECT_EQ(NextButton(layout, 0, Control::kUp), 0);
  EXPECT_EQ(NextButton(layout, 1, Control::kRight), 2);
  EXPECT_EQ(NextButton(layout, 3, Control::kRight), 4);
  EXPECT_EQ(NextButton(layout, 4, Control::kUp), 1);
  EXPECT_EQ(NextButton(layout, -1, Control::kDown), 0);
  EXPECT_EQ(NextButton(layout, -1, Control::kUp), 4);
}

}  // namespace
}  // namespace velq::test
