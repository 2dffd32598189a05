// The script's menu commands: their errors, the menu layout and colours as
// drawn, the click trap, the message box and the main-menu commands.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

RunResult Play(const std::string& define, const std::string& body, const std::string& input = "") {
  TempGame game;
  game.WriteScript("0.txt", "*define\n" + define + "game\n*start\n" + body);
  return RunHeadless(game, {"--until", "60000"}, input);
}

TEST(MenuCommands, BadParametersEndTheRunWithTheirOwnMessages) {
  std::string fifty_one = "rmenu \"a\",save";
  for (int i = 0; i < 50; ++i) fifty_one += ",\"a\",save";
  const struct Case {
    std::string define, body, fatal;
  } cases[] = {
      {"rmenu \"a\",save,\"b\",bogus\n", "end\n", "エラー: rmenu命令へのパラメータが間違っています。"},
      {fifty_one + "\n", "end\n", "エラー: rmenu命令の項目が多すぎます（50個まで）。"},
      {"", "systemcall bogus\n", "エラー: systemcall命令へのパラメータが間違っています。"},
      {"", "trap 5\n", "エラー: trap命令のパラメータは、offもしくは*ラベル名です。"},
      {"", "trap oops\n", "エラー: trap命令のパラメータは、offもしくは*ラベル名です。"},
      {"menuselectcolor #ffffff,#aaaaaa, #555599\n", "end\n", "エラー: menuselectcolorのパラメータが違います。"},
      {"menuselectcolor ffffff,#aaaaaa,#555599\n", "end\n", "エラー: menuselectcolorのパラメータが違います。"},
      {"lookbackcolor ffcc00\n", "end\n", "エラー: lookbackcolorのパラメータは#rrggbbの色指定です。"},
  };
  for (const Case& c : cases) {
    const RunResult r = Play(c.define, c.body);
    EXPECT_EQ(r.status, 1) << c.define << c.body;
    EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{c.fatal}) << c.define << c.body;
  }
}

// Two items of a menu with 30 x 32 pitches: the longest label is 8 bytes,
// so x from 320 - 30 * 8 / 4 = 260; item 0 from y 240 - 1 * 32 = 208,
// item 1 from 240.
TEST(MenuCommands, TheMenuIsDrawnWithItsLayoutTintAndColours) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\nmenusetwindow 20,20,10,12,0,0,#808080\nmenuselectcolor #ff0000,#00ff00,#0000ff\n"
                   "rmenu \"ＡＡ\",save,\"ＢＢＢＢ\",load\ngame\n*start\nbg #406080,1\n一@\nend\n");
  const std::string shot = (game.dir() / "menu.png").string();
  const RunResult r =
      RunHeadless(game, {"--until", "60000"},
                  "1000 rclick 10 10\n1100 move 300 250\n1200 shot " + shot + "\n1300 rclick 10 10\n1400 click 1 1\n");
  ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  PngImage image;
  ASSERT_TRUE(image.Load(shot));
  const auto& mul = MulTable();
  EXPECT_EQ(image.At(600, 20), (uint32_t{mul[0x40][0x80]} << 16) | (uint32_t{mul[0x60][0x80]} << 8) | mul[0x80][0x80]);
  auto count = [&](uint32_t color, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += image.At(x, y) == color;
    return n;
  };
  EXPECT_GT(count(0x00FF00, 260, 208, 60, 20), 20);   // item 0, normal, two cells
  EXPECT_EQ(count(0x00FF00, 320, 200, 320, 280), 0);  // and nothing right of them
  EXPECT_GT(count(0xFF0000, 350, 240, 30, 20), 20);   // item 1's fourth cell, highlighted
  EXPECT_EQ(count(0x00FF00, 0, 0, 260, 480), 0);      // nothing left of the column
  EXPECT_EQ(count(0xFF0000, 0, 0, 640, 240), 0);
  EXPECT_EQ(count(0x00FF00, 0, 0, 640, 208), 0);
}

// Menu cells and pitches near the int limits, and negative ones: every
// screen still opens and closes.
TEST(MenuCommands, HugeAndNegativeMenuMetricsOpenAndCloseEveryScreen) {
  for (const char* metrics : {"2147483647,2147483647,2147483647,2147483647", "-2147483647,-50,-2147483647,-9"}) {
    const RunResult r = Play(std::string("menusetwindow ") + metrics + ",1,1,\nrmenu \"a\",save\n",
                             "一@\nsystemcall save\nsystemcall reset\nend\n",
                             "1000 rclick 10 10\n1100 rclick 10 10\n1200 click 10 10\n1300 rclick 10 10\n"
                             "1400 rclick 10 10\n");
    EXPECT_EQ(r.status, 0) << metrics << r.errors;
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << metrics << r.transcript;
    EXPECT_EQ(r.Lines("menu").size(), 2u) << metrics << r.transcript;
  }
}

// `wait` leaves a click unread; the trap takes it before the next statement.
TEST(MenuCommands, TheTrapJumpsOnAClickOnceAndOffClearsIt) {
  const struct Case {
    const char* arm;
    std::vector<std::string> texts;
  } cases[] = {
      {"trap *t\n", {"わな@", "後@"}},
      {"trap *t\ntrap off\n", {"前@", "後@"}},
  };
  for (const Case& c : cases) {
    const RunResult r = Play("", std::string(c.arm) + "wait 3000\n前@\n*after\n後@\nend\n*t\nわな@\ngoto *after\n",
                             "1000 click 10 10\n5000 click 10 10\n6000 click 10 10\n");
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << c.arm << r.transcript;
    EXPECT_EQ(r.Lines("text"), c.texts) << c.arm;
  }
}

TEST(MenuCommands, MesboxShowsAnOkBox) {
  const RunResult r = Play("", "mesbox \"本文です\",\"題\"\nend\n");
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{"題: 本文です"});
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
}

// Page mode skips the @ waits; the default style waits at them again.
TEST(MenuCommands, TheMenuCommandsActAsTheMainMenuWould) {
  EXPECT_EQ(Play("", "menu_click_page\n一@\n二@\nend\n").Lines("exit"), std::vector<std::string>{"end"});
  EXPECT_EQ(Play("", "menu_click_page\nmenu_click_def\n一@\nend\n").Lines("exit"), std::vector<std::string>{"until"});
}

}  // namespace
}  // namespace velq::test
