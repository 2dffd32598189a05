// Picture buttons: lighting under the mouse, overlaps, what a click or a
// right click returns, and what btnwait keeps or releases.
#include <gtest/gtest.h>

#include "command_harness.h"

namespace velq::test {
namespace {

constexpr uint32_t kScreen = 0x203040;  // the composed screen under the buttons
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Button 1 lit is red, button 2 green (overlapping 1 on x 20..29), button
// 0 blue, far to the right.
void DefineButtons(CommandHarness& h) {
  BmpLayout pictures;
  pictures.width = 20, pictures.height = 30;
  // Three bands of ten rows, so the last btn parameter, the source row, picks the colour: 0 gives
  // red, 10 green and 20 blue.
  pictures.color = [](int, int y) { return y < 10 ? kRed : y < 20 ? kGreen : kBlue; };
  h.game().WriteBytes("buttons.bmp", MakeBmp(pictures));
  Engine& e = h.engine();
  // Both surfaces get the same colour as kScreen, so a button that is put back can be told from
  // one still lit.
  for (Surface* s : {&e.graphics.screen, &e.graphics.display}) s->Fill(kScreenRect, 0x20, 0x30, 0x40);
  CopyDisplayToWindow(e, kScreenRect);
  ASSERT_EQ(h.Run("btndef", "\"buttons.bmp\""), "");
  ASSERT_EQ(h.Run("btn", "1,10,10,20,10,0,0"), "");
  ASSERT_EQ(h.Run("btn", "2,20,10,20,10,0,10"), "");
  ASSERT_EQ(h.Run("btn", "0,300,10,20,10,0,20"), "");
}

struct Probe {
  int x, y;
  uint32_t rgb;
};

TEST(Buttons, WhatTheWaitReturnsAndShows) {
  // Input lines give a time in milliseconds, an action and its position. kept says whether the
  // three buttons and their picture survive the wait: a result of 1 or 2 releases them, while 0
  // and -1 leave them for another btnwait.
  struct Case {
    const char* what;
    const char* input;
    int32_t result;
    bool kept;
    std::vector<Probe> window;
  } cases[] = {
      {"click on a button", "10 move 12 12\n20 click 12 12", 1, false, {{12, 12, kRed}, {35, 12, kScreen}}},
      {"the last defined wins where they overlap", "10 click 25 12", 2, false, {{25, 12, kGreen}, {12, 12, kScreen}}},
      {"one button straight onto another: the first restored before the second lights",
       "10 move 12 12\n20 move 25 12\n30 click 25 12",
       2,
       false,
       {{12, 12, kScreen}, {22, 12, kGreen}, {35, 12, kGreen}}},
      {"back off a button: restored", "10 move 12 12\n20 move 100 100\n30 click 100 100", 0, true, {{12, 12, kScreen}}},
      {"a click outside every button", "10 click 200 200", 0, true, {{12, 12, kScreen}}},
      {"button 0 cannot be told from outside", "10 click 305 12", 0, true, {{305, 12, kBlue}}},
      {"space confirms the lit button", "10 move 12 12\n20 key space", 1, false, {{12, 12, kRed}}},
      {"a right click restores the screen", "10 move 12 12\n20 rclick 12 12", -1, true, {{12, 12, kScreen}}},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case, as a wait changes the buttons, the window and the virtual
    // time.
    CommandHarness h(c.input);
    DefineButtons(h);
    ASSERT_EQ(h.Run("btnwait", "%5"), "") << c.what;
    Engine& e = h.engine();
    EXPECT_EQ(e.core.vars.num[5], c.result) << c.what;
    EXPECT_EQ(e.graphics.buttons.count, c.kept ? 3 : 0) << c.what;
    EXPECT_EQ(e.graphics.button.HasImage(), c.kept) << c.what;
    for (const Probe& p : c.window) EXPECT_EQ(h.Window(p.x, p.y), p.rgb) << c.what << " at " << p.x << "," << p.y;
  }
}

// Point 25,12 lies on both buttons and yields 2, while 12,12 would yield 1, so the result tells
// which click was taken.
TEST(Buttons, ClicksBeforeTheWaitAreDiscarded) {
  CommandHarness h("0 click 12 12\n50 click 25 12");
  DefineButtons(h);
  // The first click is queued before btnwait starts and must not count.
  ASSERT_EQ(h.Run("btnwait", "%0"), "");
  EXPECT_EQ(h.engine().core.vars.num[0], 2);
}

// The right click gives -1 and keeps the buttons, so the second wait needs no new btndef. The
// second click stores 0 after clamping yet releases them: the release follows the button that was
// clicked, not the value left in the variable.
TEST(Buttons, ResultIsClampedAndAnotherWaitReusesKeptButtons) {
  CommandHarness h("10 rclick 1 1\n20 click 12 12");
  DefineButtons(h);
  ASSERT_EQ(h.Run("intlimit", "7,0,0", RunMode::kDefine), "");
  ASSERT_EQ(h.Run("btnwait", "%7"), "");
  EXPECT_EQ(h.engine().core.vars.num[7], 0);  // -1 held at the lower limit
  ASSERT_EQ(h.Run("btnwait", "%7"), "");
  EXPECT_EQ(h.engine().core.vars.num[7], 0);  // 1 held at the upper limit
  EXPECT_EQ(h.engine().graphics.buttons.count, 0);
}

TEST(Buttons, PalettePictureLightsAndTheTableHoldsTwoHundredFiftySix) {
  CommandHarness h("10 click 5 5");
  BmpLayout pictures;
  pictures.width = pictures.height = 8, pictures.bits = 8;
  pictures.palette = {0x000000, 0x12AB34};
  pictures.colors_used = 2;
  pictures.color = [](int, int) { return 1u; };
  h.game().WriteBytes("pal.bmp", MakeBmp(pictures));
  ASSERT_EQ(h.Run("btndef", "\"pal.bmp\""), "");
  // The same button is defined 300 times, and definitions past kButtonCount are dropped without a
  // fatal error.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(h.Run("btn", "7,0,0,8,8,0,0"), "");
  EXPECT_EQ(h.engine().graphics.buttons.count, kButtonCount);
  ASSERT_EQ(h.Run("btnwait", "%0"), "");
  EXPECT_EQ(h.engine().core.vars.num[0], 7);
  // Each pixel of the picture is index 1, so the lit button must show the second palette entry.
  EXPECT_EQ(h.Window(5, 5), 0x12AB34u);
}

TEST(Buttons, BadParametersAreFatal) {
  CommandHarness h;
  // $0 is a string variable, where btnwait needs a numeric one to store its result.
  EXPECT_EQ(h.Run("btnwait", "$0"), "構文エラー: btnwaitの第一引数は数字変数です。");
  // A second harness, because the fatal error has already ended the first engine's run.
  CommandHarness missing;
  EXPECT_NE(missing.Run("btndef", "\"none.bmp\""), "");
}

}  // namespace
}  // namespace velq::test
