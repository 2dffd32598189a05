// The text display: line breaking, escapes, the click string and the
// errors a script can make, on the headless engine's virtual clock.
#include <gtest/gtest.h>

#include "text_fixture.h"

namespace velq::test {
namespace {

class DisplayTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine& e = f.engine();
    e.text.window.speed_ms = 0;
  }
  Engine& e() { return f.engine(); }
  uint32_t Now() { return f.platform().NowMs(); }
  // Click waits end by themselves after `ms`.
  void AutoClick(int ms) {
    e().text.autoclick_on = 1;
    e().text.autoclick_ms = ms;
  }
  TextFixture f;
};

struct BreakCase {
  std::string text;
  std::string history;
};

// What a line leaves in the history: its cells two bytes each and its
// line breaks, after the escapes have been taken out.
TEST_F(DisplayTextTest, LineBreakingAndEscapesAsTheHistoryRecordsThem) {
  const std::string a21 = Repeat("あ", 21), a22 = Repeat("あ", 22);
  const BreakCase cases[] = {
      {a22 + "いう", a22 + "い\nう\n"},                     // plain text fills the row
      {a22 + "い。", a22 + "\nい。\n"},                     // a full stop never starts a row
      {a22 + "「い", a22 + "\n「い\n"},                     // an opening bracket never ends one
      {a21 + "い」。", a21 + "\nい」。\n"},                 // the whole chain moves
      {a21 + "、、、", Repeat("あ", 20) + "\nあ、、、\n"},  // a run of marks takes its character along
      {"ABCD", "ABCD\n"},                                   // two single-byte characters a cell
      {" \tAB  CD", "ABCD\n"},                              // blanks at a cell start are dropped
      {"ABC", "ABC "},                                      // a lone last character keeps its cell, and the row goes on
      {"!dxy", "dxy "},                                     // a delay without digits is only a stray `!`
      {"!w", "w "},                                         // a wait without digits likewise
      {"1あいう", "1 あいう\n"},  // a single-byte character before a double-byte one has a cell alone
      {"「Aあ", "「A あ\n"},
      {"ABあ", "ABあ\n"},  // pairs keep their cells
      {"ABCあD", "ABC あD "},
      {"!d5!w5AB", "AB\n"},  // with digits both are consumed
      {"!xy", "xy\n"},       // any other letter stays text
  };
  for (const BreakCase& c : cases) {
    TextFixture fresh;
    fresh.engine().text.window.speed_ms = 0;
    ASSERT_EQ(fresh.Show(c.text), "") << c.text;
    EXPECT_EQ(fresh.History(), c.history) << c.text;
  }
  // A lead byte cut off by the end of the line draws nothing and ends the
  // line where it is.
  DisplayText(e(), Sjis("あ") + "\x82");
  EXPECT_EQ(f.History(), "あ");
  EXPECT_EQ(e().text.cursor.column, 1);
}

TEST_F(DisplayTextTest, TranscriptLineComesFirstAndTheWindowIsShown) {
  f.Show("こんにちは");
  EXPECT_NE(f.Transcript().find("text: こんにちは"), std::string::npos);
  EXPECT_EQ(e().text.text_window_shown, 1);
  EXPECT_EQ(e().text.text_in_composition, 1);
  EXPECT_EQ(e().text.cursor.row, 1);
  EXPECT_EQ(e().text.cursor.column, 0);
}

struct ClickStrCase {
  int row;
  std::string text;
  uint32_t waits;  // of 100 ms each; every cell adds one millisecond at speed 0
  bool page;
  int page_mode = 0;  // the menu's "one page at a time": only page waits remain
};

TEST_F(DisplayTextTest, ClickStringWaitsAndItsPageThreshold) {
  const ClickStrCase cases[] = {
      {0, "あ。い", 1, false},   {13, "あ。い", 1, false},     {14, "あ。い", 1, true},    {15, "あ。", 1, true},
      {0, "あ。@い", 1, false},  {0, "あ_。い", 0, false},     {0, "あ。。い", 1, false},  {0, "あ。\\い", 1, true},
      {0, "あ@い\\う", 2, true}, {0, "あ@い\\う", 1, true, 1}, {0, "あ。い", 0, false, 1}, {15, "あ。", 1, true, 1},
  };
  for (const ClickStrCase& c : cases) {
    TextFixture t;
    Engine& en = t.engine();
    en.text.window.speed_ms = 0;
    en.text.click_chars = Sjis("。");
    en.text.click_lines = 2;
    en.text.autoclick_on = 1;
    en.text.autoclick_ms = 100;
    en.text.cursor.row = c.row;
    en.shell.page_mode = c.page_mode;
    const uint32_t start = t.platform().NowMs();
    ASSERT_EQ(t.Show(c.text), "") << c.row << " " << c.text;
    EXPECT_EQ((t.platform().NowMs() - start) / 100, c.waits) << c.row << " " << c.text;
    EXPECT_EQ(t.History().find('\\') != std::string::npos, c.page) << c.row << " " << c.text;
  }
}

TEST_F(DisplayTextTest, SpeedEscapesAndTheSpeedWait) {
  e().text.window.speed_ms = 20;
  uint32_t start = Now();
  f.Show("ああ");
  EXPECT_GE(Now() - start, 40u);
  EXPECT_LE(Now() - start, 45u);

  // Speed 0 still waits out the millisecond each cell was drawn in; only a
  // negative speed does not wait at all.
  start = Now();
  f.Show("!s0ああああ");
  EXPECT_EQ(Now() - start, 4u);
  EXPECT_EQ(e().text.window.speed_ms, 0);
  e().text.window.speed_ms = -5;
  start = Now();
  f.Show("ああああ");
  EXPECT_EQ(Now() - start, 0u);

  f.Show("!s");
  EXPECT_EQ(e().text.window.speed_ms, 0);
  f.Show("!s35");
  EXPECT_EQ(e().text.window.speed_ms, 35);

  e().shell.text_speed_setting = 2;  // fast: 0 ms
  start = Now();
  f.Show("!sdああ");
  EXPECT_EQ(e().text.window.speed_ms, -1);
  EXPECT_EQ(Now() - start, 2u);

  e().shell.text_speed_setting = 0;  // slow: 40 ms
  start = Now();
  f.Show("あ");
  EXPECT_GE(Now() - start, 40u);
}

// A sprite strip keeps its own pace while a slow character waits.
TEST_F(DisplayTextTest, PicturesAnimateDuringTheSpeedWait) {
  Engine& en = e();
  en.graphics.pictures.sprites[0].name = "strip.bmp";
  en.graphics.pictures.sprites[0].visible = 1;
  Surface& strip = en.graphics.sprite_surfaces[0];
  strip.Create(30, 10, 24);
  strip.cell_count = 3;
  strip.cell_time_ms = 50;
  strip.animation_mode = AnimationMode::kOnce;
  strip.animation_timestamp_ms = Now();
  en.text.window.speed_ms = 500;
  f.Show("あ");
  EXPECT_EQ(strip.current_cell, 2);
}

TEST_F(DisplayTextTest, SkipModeDrawsWithoutPauses) {
  e().text.window.speed_ms = 50;
  e().shell.skip_to_choice = 1;
  const uint32_t start = Now();
  f.Show("あいうえお");
  EXPECT_EQ(Now() - start, 0u);
}

TEST(DisplayTextTiming, DelayEndsOnAClickAndWaitDoesNot) {
  {
    TextFixture f("50 click 10 10\n");
    f.Show("!d100");
    EXPECT_GE(f.platform().NowMs(), 50u);
    EXPECT_LT(f.platform().NowMs(), 60u);
  }
  {
    TextFixture f("50 click 10 10\n");
    f.Show("!w100");
    EXPECT_GE(f.platform().NowMs(), 100u);
  }
}

TEST(DisplayTextTiming, AClickDuringALineShowsTheRestAtOnce) {
  TextFixture f("30 click 10 10\n");
  f.engine().text.window.speed_ms = 20;
  f.Show("あいうえおかきくけこ");
  EXPECT_LT(f.platform().NowMs(), 60u);
  EXPECT_EQ(f.History(), "あいうえおかきくけこ\n");
}

TEST_F(DisplayTextTest, ColourEscapeSetsTheTextColourAndItsError) {
  f.Show("#ff8000あ");
  EXPECT_EQ(e().text.color_red, 0xff);
  EXPECT_EQ(e().text.color_green, 0x80);
  EXPECT_EQ(e().text.color_blue, 0x00);
  EXPECT_EQ(f.History(), "あ\n");
  EXPECT_NE(f.Show("#12345gあ").find("構文エラー: カラー指定が間違っています。"), std::string::npos);
}

// A line ending in `/`, or in a lone single-byte character, leaves the row
// open: the next line goes on beside it.
TEST_F(DisplayTextTest, SlashJoinsTheNextLineAndMustEndTheLine) {
  const std::pair<std::string, std::string> cases[] = {{"あい/", "あいう\n"}, {"あA", "あA う\n"}};
  for (const auto& [first, history] : cases) {
    TextFixture t;
    t.engine().text.window.speed_ms = 0;
    t.Show(first);
    EXPECT_EQ(t.engine().text.cursor.row, 0) << first;
    EXPECT_EQ(t.engine().text.cursor.column, 2) << first;
    t.Show("う");
    EXPECT_EQ(t.History(), history);
  }
  EXPECT_EQ(f.Show("あ/い"), "エラー: 表示文中の、/の次は改行文字でなければなりません。");
}

TEST_F(DisplayTextTest, FillingTheLastRowIsAnError) {
  e().text.window.rows = 2;
  EXPECT_EQ(f.Show(Repeat("あ", 46)), "エラー: 文字が枠をはみ出してしまいました。");
}

TEST_F(DisplayTextTest, CellsOutsideTheWindowAreAnError) {
  e().text.window.right = 200;  // column 7 would end at 8 + 7 * 26 + 26 = 216
  EXPECT_EQ(f.Show(Repeat("あ", 10)), "エラー！: 文字がウィンドウからはみ出ました");
  EXPECT_EQ(f.History(), Repeat("あ", 7));
}

struct FitCase {
  int x, y;                      // the cell's top-left corner (text x, text y)
  int left, top, right, bottom;  // the window, right and bottom inclusive
  bool fits;
};

// The cell of 26x26 at (x, y) against the screen and the window as given,
// edges compared exactly: the cell's right and bottom must stay short of
// both the window's right and bottom and the screen's.
TEST(DisplayTextWindowCheck, EachEdgeOfTheCellAgainstTheWindowAndTheScreen) {
  const FitCase cases[] = {
      {613, 16, 0, 0, 640, 480, true},  {614, 16, 0, 0, 640, 480, false},  // the screen's right
      {8, 453, 0, 0, 640, 480, true},   {8, 454, 0, 0, 640, 480, false},   // the screen's bottom
      {8, 16, 0, 0, 35, 480, true},     {8, 16, 0, 0, 34, 480, false},     // the window's right
      {8, 16, 0, 0, 640, 43, true},     {8, 16, 0, 0, 640, 42, false},     // the window's bottom
      {8, 16, 8, 16, 640, 480, true},   {8, 16, 9, 16, 640, 480, false},   // the window's left
      {8, 16, 8, 17, 640, 480, false},                                     // the window's top
      {-1, 16, -5, 0, 640, 480, false},                                    // off the screen
  };
  for (const FitCase& c : cases) {
    TextFixture f;
    TextWindow& w = f.engine().text.window;
    w.speed_ms = 0;
    w.text_x = c.x, w.text_y = c.y;
    w.left = c.left, w.top = c.top, w.right = c.right, w.bottom = c.bottom;
    EXPECT_EQ(f.Show("あ"), c.fits ? "" : "エラー！: 文字がウィンドウからはみ出ました") << c.x << "," << c.y;
  }
}

TEST_F(DisplayTextTest, AnEmptyWindowRectangleMakesTextDoNothing) {
  e().text.window.left = 300;
  e().text.window.right = 100;
  EXPECT_EQ(f.Show("あいう@"), "");
  EXPECT_EQ(f.History(), "");
  EXPECT_EQ(e().text.text_window_shown, 0);
}

TEST_F(DisplayTextTest, WithTextModeOffWaitsAreIgnoredAndCharactersAreFatal) {
  e().text.text_mode_on = 0;
  AutoClick(100);
  const uint32_t start = Now();
  EXPECT_EQ(f.Show("@\\"), "");
  EXPECT_EQ(Now() - start, 0u);
  EXPECT_EQ(f.Show("あ"), "エラー！: textmodeが非表示設定なのに文字を書こうとしました。");
}

TEST_F(DisplayTextTest, PageWaitClearsThePageAndMarksTheHistory) {
  AutoClick(100);
  f.Show("あい\\う");
  EXPECT_EQ(f.History(), "あい\\う\n");
  EXPECT_EQ(e().text.cursor.row, 1);
  // The page holds only the last character: the second cell is empty again.
  int covered = 0;
  for (int y = 16; y < 42; ++y)
    for (int x = 34; x < 60; ++x) covered += f.Coverage(x, y) > 0;
  EXPECT_EQ(covered, 0);
}

// The shadow of a cell's last column falls outside the cell; the window
// shows it as soon as the cell is drawn, not only at the next repaint.
TEST_F(DisplayTextTest, TheShadowColumnReachesTheWindowWithItsCell) {
  Engine& en = e();
  en.text.window.window_color = 0xFFFFFF;  // no tint: the grey shows through
  en.graphics.background.Fill(kScreenRect, 128, 128, 128);
  en.text.window.pitch_x = 40;  // a gap, so no later cell covers the column
  ASSERT_EQ(f.Show("─"), "");   // a box-drawing line runs to the cell's edge
  int darkened = 0;
  for (int y = 16; y < 42; ++y) {
    const uint8_t* shown = f.platform().Picture().PixelAt(8 + 26, y);
    const uint8_t* drawn = en.graphics.display.Row(y) + (8 + 26) * 3;
    ASSERT_EQ(shown[0], drawn[0]) << y;
    darkened += drawn[0] < 128;
  }
  EXPECT_GT(darkened, 0);
}

// A cell that takes the store past 89,999 bytes empties it, pages and all.
TEST_F(DisplayTextTest, HistoryStartsOverPastItsLimit) {
  const std::pair<size_t, size_t> cases[] = {{89'997, 89'999}, {89'998, 0}};
  for (auto [before, after] : cases) {
    TextHistory& h = e().text.history;
    h.bytes.assign(before, 'A');
    h.page_count = 3;
    AppendHistoryCell(e(), 'B', 'C');
    EXPECT_EQ(h.bytes.size(), after) << before;
    EXPECT_EQ(h.page_count, after == 0 ? 0 : 3) << before;
  }
}

TEST_F(DisplayTextTest, HistoryKeepsTheLastTenPages) {
  for (int page = 0; page < 12; ++page) {
    AppendHistoryCell(e(), 'A' + page, 'a' + page);
    AppendHistoryPageMark(e());
  }
  EXPECT_EQ(e().text.history.page_count, 10);
  EXPECT_EQ(e().text.history.bytes.substr(0, 3), "Cc\\");
}

}  // namespace
}  // namespace velq::test
