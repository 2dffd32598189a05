// The script commands of the text window and the click wait, each run on
// its parameters as the dispatcher would.
#include <gtest/gtest.h>

#include <cstring>

#include "core/commands.h"
#include "core/script_image.h"
#include "graphics/graphics_test_util.h"
#include "support/test_game.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

// Calls command functions directly on an engine whose whole script text is one parameter list,
// then checks the engine's text state, the read position or the error text. All Run calls in a
// test share the fixture's engine, so the window, cursor and settings left by one command are what
// the next one meets; a test that needs a fresh state makes its own TextFixture. The clickpos
// tests fill the script buffer themselves, because their click has to be given when the fixture is
// built.
class TextCommandTest : public ::testing::Test {
 protected:
  // Runs `command` with the read position at the start of `params`; the
  // fatal transcript payload, or "" when the command returned.
  std::string Run(void (*command)(Engine&), const std::string& params_utf8) {
    Engine& e = f.engine();
    const std::string params = Sjis(params_utf8);
    e.core.script.text.assign(params.begin(), params.end());
    // The newline ends the statement and the NUL the script text, so a command that reads all its
    // parameters stops on '\n'.
    e.core.script.text.push_back('\n');
    e.core.script.text.push_back('\0');
    e.core.script.pos = 0;
    return f.fixture().FatalOf([&] { command(e); });
  }
  // Where the last command stopped reading: '\n' when it used up its parameters, ',' when it left
  // some unread.
  char Rest() { return f.engine().core.script.text[f.engine().core.script.pos]; }
  Engine& e() { return f.engine(); }
  TextFixture f;
};

TEST_F(TextCommandTest, SetwindowWithAColourSetsTheWholeGeometryAndHidesTheWindow) {
  e().text.window.speed_ms = 0;
  f.Show("あ");
  ASSERT_EQ(e().text.text_window_shown, 1);
  EXPECT_EQ(Run(cmd_setwindow, "8,16,10,3,20,22,2,4,5,0,0,#336699,10,20,300,200"), "");
  const TextWindow& w = e().text.window;
  EXPECT_EQ(w.text_x, 8);
  EXPECT_EQ(w.text_y, 16);
  EXPECT_EQ(w.columns, 10);
  EXPECT_EQ(w.rows, 3);
  EXPECT_EQ(w.char_width, 20);
  EXPECT_EQ(w.char_height, 22);
  // A pitch is the cell size plus the gap: 20 + 2 = 22 across, 22 + 4 = 26 down.
  EXPECT_EQ(w.pitch_x, 22);
  EXPECT_EQ(w.pitch_y, 26);
  EXPECT_EQ(w.speed_ms, 5);
  EXPECT_EQ(w.bold, 0);
  EXPECT_EQ(w.shadow, 0);
  EXPECT_EQ(w.window_color, 0x336699);
  EXPECT_EQ(w.left, 10);
  EXPECT_EQ(w.top, 20);
  EXPECT_EQ(w.right, 300);
  EXPECT_EQ(w.bottom, 200);
  EXPECT_EQ(e().text.text_window_shown, 0);
  // Unlike textclear, which puts the page into the history, setwindow leaves nothing there of the
  // あ shown before.
  EXPECT_EQ(f.History(), "");
  EXPECT_EQ(Rest(), '\n');
}

TEST_F(TextCommandTest, SetwindowRejectsNegativeCounts) {
  EXPECT_EQ(Run(cmd_setwindow, "8,16,-1,3,20,20,2,4,5,0,0,#336699,10,20,300,200"),
            "エラー: setwindowの縦横文字数指定が間違っています。");
}

TEST_F(TextCommandTest, HugeOrNegativeCellsEndInTheWindowErrorNotACrash) {
  // The command itself accepts the huge cell; the error comes only when a character is to be
  // placed.
  EXPECT_EQ(Run(cmd_setwindow, "8,16,1,1,100000,100000,0,0,0,1,1,#999999,0,0,639,479"), "");
  EXPECT_EQ(f.Show("あ"), "エラー！: 文字がウィンドウからはみ出ました");
  TextFixture g;
  // The negative sizes are written straight into the window, so this checks the drawing without
  // setwindow in between.
  g.engine().text.window.char_width = -30;
  g.engine().text.window.pitch_x = -30;
  EXPECT_EQ(g.Show("あいう"), "エラー！: 文字がウィンドウからはみ出ました");
}

// Edges and pitches worked out from script numbers stay in the int range
// instead of wrapping.
TEST_F(TextCommandTest, SetwindowNearTheIntLimitsSaturates) {
  TempGame game;
  BmpLayout image;
  image.width = 40, image.height = 30;
  game.WriteBytes("win.bmp", MakeBmp(image));
  // The script names the image without a directory, so the test runs inside the game's directory.
  ScopedChdir in(game.dir());
  EXPECT_EQ(Run(cmd_setwindow, "8,16,1,1,20,20,2147483647,2147483647,0,0,0,\"win.bmp\",2147483640,2147483000"), "");
  const TextWindow& w = e().text.window;
  EXPECT_EQ(w.pitch_x, INT32_MAX);
  EXPECT_EQ(w.pitch_y, INT32_MAX);
  // With an image, only the left and top edges are given and the others follow from its size.
  // Right would be 2147483640 + 40 - 1, past the int limit, and is clamped; bottom is 2147483000 +
  // 30 - 1 = 2147483029 and still fits.
  EXPECT_EQ(w.right, INT32_MAX);
  EXPECT_EQ(w.bottom, 2147483029);
  EXPECT_EQ(f.Show("ああ"), "エラー！: 文字がウィンドウからはみ出ました");
}

TEST_F(TextCommandTest, WindoweffectReadsOnlyWhatItsEffectNeeds) {
  EXPECT_EQ(Run(cmd_windoweffect, "1,500"), "");
  EXPECT_EQ(e().text.window_effect, 1);
  // Effect 1 takes no duration, so ",500" stays unread; effect 10 reads a duration, and 15 a mask
  // name as well.
  EXPECT_EQ(Rest(), ',');
  EXPECT_EQ(Run(cmd_windoweffect, "10,300"), "");
  EXPECT_EQ(e().text.window_effect_ms, 300);
  EXPECT_EQ(Run(cmd_windoweffect, "15,200,\"mask.bmp\""), "");
  EXPECT_EQ(e().text.window_effect, 15);
  EXPECT_EQ(e().text.window_effect_mask, "mask.bmp");
}

TEST_F(TextCommandTest, TextonStartsANewRowAfterAJoinedLine) {
  e().text.window.speed_ms = 0;
  // The trailing slash keeps the row open, so the move to row 1 comes from texton.
  f.Show("あ/");
  EXPECT_EQ(Run(cmd_texton, ""), "");
  EXPECT_EQ(e().text.cursor.row, 1);
  EXPECT_EQ(e().text.cursor.column, 0);
  // texton writes no text line of its own.
  EXPECT_EQ(f.Transcript().find("text: \n"), std::string::npos);
}

TEST_F(TextCommandTest, TextoffHidesEvenWhenPicturesKeepTheWindowAndTextmodeHidesFirst) {
  e().text.window.speed_ms = 0;
  f.Show("あ");
  Run(cmd_erasetextwindow, "0");
  EXPECT_EQ(Run(cmd_textoff, ""), "");
  EXPECT_EQ(e().text.text_window_shown, 0);
  EXPECT_EQ(e().text.erase_on_picture_change, 0);
  Run(cmd_erasetextwindow, "1");
  // textoff has hidden the window, so another line is shown first to give textmode something to
  // hide.
  f.Show("い");
  EXPECT_EQ(Run(cmd_textmode, "0"), "");
  EXPECT_EQ(e().text.text_window_shown, 0);
  EXPECT_EQ(e().text.text_mode_on, 0);
}

TEST_F(TextCommandTest, TextclearEndsThePageAndLocateAndBrMoveTheCursor) {
  e().text.window.speed_ms = 0;
  f.Show("あい/");
  EXPECT_EQ(Run(cmd_textclear, ""), "");
  // The finished page enters the history with its page mark added.
  EXPECT_EQ(f.History(), "あい\\");
  EXPECT_EQ(e().text.cursor.column, 0);
  // A point inside the first cell, which starts at (8, 16): no coverage means あ was wiped.
  EXPECT_EQ(f.Coverage(8 + 13, 16 + 13), 0);
  Run(cmd_locate, "5, 2");
  EXPECT_EQ(e().text.cursor.column, 5);
  EXPECT_EQ(e().text.cursor.row, 2);
  Run(cmd_br, "");
  EXPECT_EQ(e().text.cursor.column, 0);
  EXPECT_EQ(e().text.cursor.row, 3);
}

TEST_F(TextCommandTest, DefineBlockSettings) {
  Run(cmd_defaultspeed, "80, 40, 5");
  EXPECT_EQ(e().text.speed_table, (std::array<int32_t, 3>{80, 40, 5}));
  Run(cmd_clickstr, "\"。」\", 3");
  EXPECT_EQ(e().text.click_chars, Sjis("。」"));
  EXPECT_EQ(e().text.click_lines, 3);
  Run(cmd_defaultfont, "\"ＭＳ 明朝\"");
  EXPECT_EQ(e().text.default_face, Sjis("ＭＳ 明朝"));
  Run(cmd_textspeed, "-1");
  EXPECT_EQ(e().text.window.speed_ms, -1);
}

TEST_F(TextCommandTest, CursorCommandsCheckTheIndex) {
  EXPECT_EQ(Run(cmd_setcursor, "2,\"cursor0.bmp\",0,0"), "エラー: カーソルは０（通常）と１（クリック消去用）です。");
  // Without this the missing file could end the run; with it, the position and name are still
  // recorded.
  e().graphics.tolerate_missing_images = 1;
  EXPECT_EQ(Run(cmd_abssetcursor, "1,\"nothere.bmp\",300,200"), "");
  const WaitCursor& c = e().text.wait_cursors[1];
  EXPECT_EQ(c.relative, 0);
  EXPECT_EQ(c.dx, 300);
  EXPECT_EQ(c.dy, 200);
  EXPECT_EQ(c.file_name, "nothere.bmp");
}

TEST_F(TextCommandTest, AutoclickSwitchesPageModeOffAndZeroSwitchesItOff) {
  Run(cmd_autoclick, "500");
  EXPECT_EQ(e().text.autoclick_on, 1);
  EXPECT_EQ(e().text.autoclick_ms, 500);
  // Page mode is left through a queued menu command, not by a direct change, so the test looks in
  // the message queue. It does so before the second autoclick.
  Message m;
  ASSERT_TRUE(f.platform().PeekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::kCommand);
  EXPECT_EQ(m.param, kMenuDisplayDefault);
  Run(cmd_autoclick, "0");
  EXPECT_EQ(e().text.autoclick_on, 0);
}

TEST(ClickposCommand, StoresTheClickPositionAndNeedsVariables) {
  TextFixture f("100 click 33 44\n");
  Engine& e = f.engine();
  const std::string params = "%1, %2\n";
  e.core.script.text.assign(params.begin(), params.end());
  e.core.script.text.push_back('\0');
  cmd_clickpos(e);
  EXPECT_EQ(e.core.vars.num[1], 33);
  EXPECT_EQ(e.core.vars.num[2], 44);
  // The clock stands at the click's time: the command waited for it.
  EXPECT_EQ(f.platform().NowMs(), 100u);

  // Each list has a plain number in one place; the one starting with '1' is wrong in the first
  // argument. The error throws, so each case gets its own engine.
  for (const char* bad : {"1, %2\n", "%1, 2\n"}) {
    TextFixture g;
    Engine& en = g.engine();
    en.core.script.text.assign(bad, bad + std::strlen(bad));
    en.core.script.text.push_back('\0');
    EXPECT_THROW(cmd_clickpos(en), EngineExit);
    EXPECT_NE(g.Transcript().find(bad[0] == '1' ? "構文エラー: clickposの第一引数は数字変数です。"
                                                : "構文エラー: clickposの第ニ引数は数字変数です。"),
              std::string::npos);
  }
}

// A reset during the wait starts a new play: the click that ended the old
// one is not written into the new play's variables.
TEST(ClickposCommand, AfterAResetTheVariablesBelongToTheNewPlay) {
  TextFixture f("100 click 33 44\n");
  Engine& e = f.engine();
  const std::string script = "%300, %301\n*start\n";
  e.core.script.text.assign(script.begin(), script.end());
  e.core.script.text.push_back('\0');
  // The labels are scanned once the text is in place, so that the reset can find *start; the
  // position then goes back to the parameters.
  ScanLabels(e);
  e.core.script.pos = 0;
  e.text.reset_requested = 1;  // as the right-click menu's reset leaves it
  cmd_clickpos(e);
  EXPECT_EQ(e.core.vars.num[300], 0);
  EXPECT_EQ(e.core.vars.num[301], 0);
  EXPECT_EQ(e.text.reset_requested, 0);
  // *start is at offset 11, after the parameters and their newline; a position beyond it shows
  // that the new play has begun there.
  EXPECT_GT(e.core.script.pos, script.find("*start"));
}

}  // namespace
}  // namespace velq::test
