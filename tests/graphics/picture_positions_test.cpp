// Positions far off the screen, as a script can write them: the pictures
// stay off the screen and nothing overflows on the way (the sanitizer
// build aborts on a signed overflow).
#include <gtest/gtest.h>

#include "command_harness.h"

namespace velq::test {
namespace {

TEST(PicturePositions, ExtremeValuesStayOffTheScreen) {
  struct Step {
    const char* command;
    const char* params;
    RunMode mode = RunMode::kGame;
  } steps[] = {
      {"lsp", "0,\":c;s.bmp\",2147483647,2147483647"},
      {"msp", "0,2147483647,2147483647"},
      {"lsp", "1,\":c;s.bmp\",-2147483647,-2147483647"},
      {"msp", "1,-2147483647,-100"},
      {"underline", "-2147483647", RunMode::kDefine},
      {"ld", "c,\":c;s.bmp\",0"},
      {"bgalia", "2147483647,-2147483647,2147483647,2147483647", RunMode::kDefine},
      {"bg", "white,0"},
      {"print", "1"},
  };
  CommandHarness h;
  h.WriteSolid("s.bmp", 10, 10, 0xFF0000);
  for (const Step& s : steps) ASSERT_EQ(h.Run(s.command, s.params, s.mode), "") << s.command << " " << s.params;
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(h.Window(x, y), 0u) << x << "," << y;
  // Moving back by the same distance brings the sprite back into view.
  const auto& sprite = h.engine().graphics.pictures.sprites[1];
  EXPECT_LT(sprite.x, -1000000);
  ASSERT_EQ(h.Run("bgalia", "-1,0,0,0", RunMode::kDefine), "");
  ASSERT_EQ(h.Run("lsp", "2,\":c;s.bmp\",-1073741824,5"), "");
  ASSERT_EQ(h.Run("msp", "2,1073741829,0"), "");
  ASSERT_EQ(h.Run("bg", "black,1"), "");
  EXPECT_EQ(h.Window(5, 5), 0xFF0000u);
  EXPECT_EQ(h.Window(4, 5), 0u);
}

}  // namespace
}  // namespace velq::test
