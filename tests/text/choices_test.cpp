// Choices: which item a click picks, how they look, and the three
// commands' results, played headless; the system-menu layout in-process.
#include <gtest/gtest.h>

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
  EXPECT_EQ(r.Lines("wait"), std::vector<std::string>{"choice"});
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

// The centred layout on the tinted screen: three labels of four bytes sit
// at x 294..345, rows from y 212 on, 28 apart.
TEST(Choices, SystemMenuLayoutIsCentredOnTheTintedScreenAndARightClickCancels) {
  const struct Case {
    const char* input;
    int32_t result;
  } cases[] = {{"100 click 300 245\n", 1}, {"100 click 300 211\n200 rclick 5 5\n", -1}};
  for (const Case& c : cases) {
    TextFixture f(c.input);
    Engine& e = f.engine();
    e.graphics.background.Fill(kScreenRect, 255, 255, 255);
    e.text.system_menu_active = 1;
    const std::string label = Sjis("■■");
    const std::string_view labels[] = {label, label, label};
    EXPECT_EQ(ChooseItem(e, 3, 0, 0, labels), c.result) << c.input;
    WindowPicture& picture = f.platform().Picture();
    const uint8_t* tinted = picture.PixelAt(10, 10);
    EXPECT_EQ(tinted[0], 0x99);
    EXPECT_EQ(tinted[2], 0x99);
    const uint8_t* item = picture.PixelAt(294 + 13, 240 + 13);
    EXPECT_EQ(item[0], 0xAA) << c.input;  // back to the normal colour after the decision
    EXPECT_EQ(item[2], 0xAA);
  }
}

}  // namespace
}  // namespace velq::test
