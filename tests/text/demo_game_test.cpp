// The demo game plays through headless from its first line to `end`.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_game.h"

namespace velq::test {
namespace {

TEST(DemoGame, PlaysThroughWithClicksAndShowsItsTextWindow) {
  TempGame game;
  const auto source = std::filesystem::path(VELQ_DEMO_DIR);  // as the build put it together
  for (const auto& entry : std::filesystem::directory_iterator(source))
    std::filesystem::copy_file(entry.path(), game.dir() / entry.path().filename());
  std::string input = "3000 shot " + (game.dir() / "first.png").string() + "\n";
  for (int t = 2000; t <= 60000; t += 2000) input += std::to_string(t) + " click 5 5\n";
  const RunResult r = RunHeadless(game, {"--until", "90000"}, input);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
  EXPECT_EQ(r.Lines("text").size(), 15u);
  PngImage first;
  ASSERT_TRUE(first.Load((game.dir() / "first.png").string()));
  // The tinted window band over the day background is darker than the sky
  // above it, and the first line's first cell holds white text.
  const uint32_t band = first.At(600, 460), sky = first.At(600, 10);
  EXPECT_LT(band & 0xFF, sky & 0xFF);
  bool white = false;
  for (int y = 330; y < 356 && !white; ++y)
    for (int x = 24; x < 50 && !white; ++x) white = first.At(x, y) == 0xFFFFFFu;
  EXPECT_TRUE(white);
}

}  // namespace
}  // namespace velq::test
