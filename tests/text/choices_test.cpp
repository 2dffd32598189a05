// Choices: which item a click picks, how they look, and the three
// commands' results, played headless; the system-menu layout in-process.
#include <gtest/gtest.h>

#include "support/sound_fixtures.h"
#include "support/test_game.h"
#include "text/text.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

// Item i of a list at the page start spans rows [16 + 28 i, 44 + 28 i) and,
// for labels of at most three cells, x in (8, 86].
std::string Game(const std::string& body) {
  return "*define\nselectcolor #ff0000,#0000ff\ngame\n*start\n" + body;
}

constexpr const char* kTwoWay =
    "select \"■■\",*a,\n"
    "  \"■■■\",*b\n"
    "*a\nputtext \"A\"\nend\n"
    "*b\nputtext \"B\"\nend\n";

TEST(Choices, AClickPicksTheItemUnderItAndOnlyThere) {
  const struct Case {
    const char* input;
    const char* picked;
  } cases[] = {
      {"500 click 30 20\n", "A"},
      {"500 click 86 71\n", "B"},                    // the last pixel of item 1
      {"500 click 200 20\n700 click 30 50\n", "B"},  // right of the widest item: nothing
      {"500 click 30 72\n700 click 9 16\n", "A"},    // below the last item: nothing
      {"500 click 8 20\n700 click 9 44\n", "B"},     // the left edge belongs to no item
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game(kTwoWay));
    const RunResult r = RunHeadless(game, {"--until", "5000"}, c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.errors;
    EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{"■■ | ■■■"});
    EXPECT_EQ(r.Lines("wait"), std::vector<std::string>{"choice"});
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{c.picked}) << c.input;
  }
}

TEST(Choices, TheItemUnderThePointerIsHighlightedAndTheOthersAreNot) {
  TempGame game;
  game.WriteScript("0.txt", Game(kTwoWay));
  const std::string over = (game.dir() / "over.png").string(), off = (game.dir() / "off.png").string();
  const RunResult r = RunHeadless(game, {"--until", "5000"},
                                  "500 move 30 50\n600 shot " + over + "\n700 move 300 300\n800 shot " + off + "\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  PngImage image;
  ASSERT_TRUE(image.Load(over));
  EXPECT_EQ(image.At(8 + 13, 16 + 13), 0x0000FFu);       // item 0, normal
  EXPECT_EQ(image.At(8 + 13, 44 + 13), 0xFF0000u);       // item 1, highlighted
  EXPECT_EQ(image.At(8 + 52 + 13, 44 + 13), 0xFF0000u);  // its third cell too
  ASSERT_TRUE(image.Load(off));
  EXPECT_EQ(image.At(8 + 13, 44 + 13), 0x0000FFu);
}

TEST(Choices, SelgosubReturnsBehindItselfAndSelnumCountsOnlyShownLabels) {
  TempGame game;
  game.WriteScript("0.txt", Game("selgosub \"行く\",*sub\n"
                                 "puttext \"戻った\"\n"
                                 "mov $1,\"\"\n"
                                 "selnum %3,\"一\",$1,\"二\"\n"
                                 "%3\n"
                                 "end\n"
                                 "*sub\nputtext \"中\"\nreturn\n"));
  // "中" and "戻った" fill rows 0 and 1, so selnum's items take rows 2 and 3.
  const RunResult r = RunHeadless(game, {"--until", "5000"}, "500 click 30 20\n1000 click 30 105\n");
  ASSERT_EQ(r.status, 0) << r.errors << r.transcript;
  EXPECT_EQ(r.Lines("choice"), (std::vector<std::string>{"行く", "一 | 二"}));
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"中", "戻った", "１"}));
}

TEST(Choices, SelgosubOnAFullStackEndsTheRunAfterTheChoice) {
  TempGame game;
  game.WriteScript("0.txt", Game("*r\ninc %1\nif %1 <= 1000 gosub *r\nselgosub \"a\",*x\n*x\nend\n"));
  const RunResult r = RunHeadless(game, {"--until", "5000"}, "500 click 30 20\n");
  EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{"a"});
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{"スタックエラー: gosub文のせいでスタックが溢れました。"});
}

TEST(Choices, ALabelOverTheWidthWrapsAndItsItemSpansBothRows) {
  std::string label;
  for (int i = 0; i < 30; ++i) label += "あ";
  const struct Case {
    int y;
    const char* picked;
  } cases[] = {{16 + 28 + 5, "A"}, {16 + 56 + 5, "B"}};
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game("select \"" + label + "\",*a,\"い\",*b\n" + "*a\nputtext \"A\"\nend\n" +
                                   "*b\nputtext \"B\"\nend\n"));
    // The hit area is as wide as the widest item: 23 cells.
    const RunResult r = RunHeadless(game, {"--until", "5000"},
                                    "500 click " + std::to_string(8 + 22 * 26) + " " + std::to_string(c.y) + "\n");
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{c.picked}) << c.y << r.errors;
  }
}

TEST(Choices, FiftyEntriesAreShownAndTheFiftyFirstIsRefused) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += std::string(i ? "," : "") + "\"" + std::to_string(i) + "\",*a";
  TempGame game;
  game.WriteScript("0.txt", Game("select " + fifty + "\n*a\nputtext \"A\"\nend\n"));
  const RunResult r = RunHeadless(game, {"--until", "5000"}, "500 click 30 20\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(r.Lines("choice").size(), 1u);
  EXPECT_NE(r.Lines("choice")[0].find(" | 49"), std::string::npos);
  EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"A"});

  TempGame too_many;
  too_many.WriteScript("0.txt", Game("select " + fifty + ",\"50\",*a\n*a\nend\n"));
  const RunResult refused = RunHeadless(too_many, {"--until", "5000"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.Lines("fatal"), std::vector<std::string>{"エラー: 選択肢が多すぎます（50個まで）。"});
}

TEST(Choices, SkipModeStopsAtAChoiceAndTheChoiceStillWaits) {
  TempGame game;
  game.WriteScript("0.txt", Game("あ@\n" + std::string(kTwoWay)));
  // 40006: skip to the next choice.
  const RunResult r = RunHeadless(game, {"--until", "5000"}, "100 menu 40006\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"あ@"});
  EXPECT_EQ(r.Lines("wait"), (std::vector<std::string>{"click", "choice"}));
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"until"});
}

TEST(Choices, BadParametersEndTheRunWithTheirMessages) {
  const struct Case {
    const char* body;
    const char* fatal;
  } cases[] = {
      {"selnum 3,\"a\"\n", "構文エラー: selnumの第一引数は数値変数です。"},
      {"mov $1,\"\"\nselect $1,*a\n*a\nend\n", "エラー: 選択肢がひとつもありません。"},
  };
  for (const Case& c : cases) {
    TempGame game;
    game.WriteScript("0.txt", Game(c.body));
    EXPECT_EQ(RunHeadless(game, {"--until", "5000"}).Lines("fatal"), std::vector<std::string>{c.fatal}) << c.body;
  }
  for (const char* define : {"selectcolor #ff0000, #0000ff\n", "selectcolor ff0000,#0000ff\n"}) {
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\n") + define + "game\n*start\nend\n");
    EXPECT_EQ(RunHeadless(game).Lines("fatal"), std::vector<std::string>{"エラー: selectcolorのパラメータが違います。"})
        << define;
  }
}

TEST(Choices, ARightClickHidesTheWindowAndTheChoiceGoesOn) {
  TempGame game;
  game.WriteScript("0.txt", Game(kTwoWay));
  const std::string hidden = (game.dir() / "hidden.png").string();
  // The right click hides the window until the next click (which does not
  // choose); the click after that does.
  const RunResult r = RunHeadless(game, {"--until", "5000"},
                                  "500 rclick 30 20\n600 shot " + hidden + "\n700 click 30 20\n900 click 30 50\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"B"});
  PngImage image;
  ASSERT_TRUE(image.Load(hidden));
  EXPECT_EQ(image.At(8 + 13, 16 + 13), 0x000000u);
}

TEST(Choices, TheVoicesPlayOnOpeningMouseOverAndDecision) {
  TempGame game;
  for (const char* voice : {"open.wav", "over.wav", "decide.wav"}) game.WriteBytes(voice, ToneWave(20));
  ScopedChdir in_game(game.dir());
  TextFixture f("100 move 30 20\n200 move 30 21\n300 move 30 50\n400 click 30 50\n");
  Engine& e = f.engine();
  e.sound.select_voice[0] = "open.wav";
  e.sound.select_voice[1] = "over.wav";
  e.sound.select_voice[2] = "decide.wav";
  const std::string label = Sjis("■");
  const std::string_view labels[] = {label, label};
  EXPECT_EQ(ChooseItem(e, 2, 0, 0, labels), 1);
  std::vector<std::string> sounds;
  const std::string t = f.Transcript();
  for (size_t at = t.find("sound: wave play"); at != std::string::npos; at = t.find("sound: wave play", at + 1))
    sounds.push_back(t.substr(at + 7, t.find('\n', at) - at - 7));
  // A move within the same item plays nothing. (Each voice stops the one
  // before it, as every WAVE does.)
  EXPECT_EQ(sounds, (std::vector<std::string>{"wave play open.wav", "wave play over.wav", "wave play over.wav",
                                              "wave play decide.wav"}));
}

TEST(Choices, CellsPairSingleByteCharactersAndEveryItemEndsItsRow) {
  const struct Case {
    const char* label;
    int32_t cells;
    bool cut = false;  // a lead byte with no second byte at the end
  } cases[] = {{"ab", 1}, {"abc", 2}, {"A漢", 2}, {"漢A", 2}, {"a b", 2}, {"  ", 0}, {"漢", 1, true}};
  for (const Case& c : cases) {
    TextFixture f;
    int32_t column = 0, row = 2;
    const std::string label = Sjis(c.label) + (c.cut ? "\x88" : "");
    EXPECT_EQ(DrawChoiceItem(f.engine(), label, column, row, 0xFFFFFF), c.cells) << c.label;
    EXPECT_EQ(column, 0) << c.label;
    EXPECT_EQ(row, c.cells ? 3 : 2) << c.label;
  }
}

// Window metrics no cell can have, from a script or a save file, draw
// what fits and never more.
TEST(Choices, ExtremeWindowMetricsDrawNothingOutsideTheScreen) {
  const struct Case {
    int32_t char_size, pitch, column, row;
  } cases[] = {{INT32_MAX, INT32_MAX, 0, 0}, {-5, -26, 3, 3}, {26, 26, INT32_MIN, INT32_MIN}, {26, 26, 1 << 30, 0}};
  for (const Case& c : cases) {
    TextFixture f;
    Engine& e = f.engine();
    TextWindow& w = e.text.window;
    w.char_width = w.char_height = c.char_size;
    w.pitch_x = w.pitch_y = c.pitch;
    int32_t column = c.column, row = c.row;
    DrawChoiceItem(e, Sjis("選択肢の文字"), column, row, 0xFFFFFF);
    EXPECT_EQ(column, 0);
  }
}

// The centred layout on the tinted screen: three labels of four bytes sit
// at x 294..345, rows from y 212 on, 28 apart.
TEST(Choices, SystemMenuLayoutIsCentredOnTheTintedScreenAndARightClickCancels) {
  const struct Case {
    const char* input;
    int32_t result;
  } cases[] = {{"100 click 300 245\n", 1}, {"100 click 300 211\n200 rclick 5 5\n", -1}};
  for (const Case& c : cases) {
    TempGame folder;
    const std::string shot = (folder.dir() / "over.png").string();
    TextFixture f("50 move 300 245\n60 shot " + shot + "\n" + c.input);
    Engine& e = f.engine();
    e.graphics.background.Fill(e.graphics.background.Bounds(), 255, 255, 255);
    e.text.system_menu_active = 1;
    const std::string label = Sjis("■■");
    const std::string_view labels[] = {label, label, label};
    EXPECT_EQ(ChooseItem(e, 3, 0, 0, labels), c.result) << c.input;
    PngImage over;
    ASSERT_TRUE(over.Load(shot));
    EXPECT_EQ(over.At(10, 10), 0x999999u);              // the tinted screen
    EXPECT_EQ(over.At(294 + 13, 240 + 13), 0xFFFFFFu);  // item 1, under the pointer
    EXPECT_EQ(over.At(294 + 13, 212 + 13), 0xAAAAAAu);  // item 0
    EXPECT_EQ(over.At(294 - 2, 240 + 13), 0x999999u);   // left of the items
    WindowPicture& picture = f.platform().Picture();
    const uint8_t* item = picture.PixelAt(294 + 13, 240 + 13);
    EXPECT_EQ(item[0], 0xAA) << c.input;  // back to the normal colour at the end
    EXPECT_EQ(item[2], 0xAA);
  }
}

}  // namespace
}  // namespace velq::test
