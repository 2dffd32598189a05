// The media test game played headless: a movie, pictures of each format
// and pictures unpacked from archives, checked at chosen pixels.
#include "media/media_set.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

TEST(MediaGameTest, TheMovieAndEveryPictureShowWhereTheScriptPutsThem) {
  TempGame game;
  ASSERT_TRUE(media::WriteMediaSet(game.dir().string()));
  game.WriteScript("0.txt", ReadSource("tests/games/media_all/0.txt"));
  const std::string movie = (game.dir() / "movie.png").string(), pictures = (game.dir() / "pictures.png").string(),
                    field = (game.dir() / "field.png").string();
  const RunResult r =
      RunHeadless(game, {"--screenshot", field}, "1000 shot " + movie + "\n3500 shot " + pictures + "\n");
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
  EXPECT_EQ(r.Lines("movie"), std::vector<std::string>{"opening.avi"});
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
  PngImage png;
  ASSERT_TRUE(png.Load(movie));
  // A third of the way in, the ball (yellow) has rolled to about x = 213 of
  // the 640 the 320-wide movie is scaled to.
  const uint32_t ball = png.At(213, 340);
  EXPECT_GT(ball >> 16, 0xC0u) << std::hex << ball;
  EXPECT_LT(ball & 0xFF, 0x80u) << std::hex << ball;
  ASSERT_TRUE(png.Load(pictures));
  EXPECT_EQ(png.At(480, 120), 0xF4F4E8u);        // the moon of sky.png
  EXPECT_EQ(png.At(132, 132), 0xF8E040u);        // the star of star.gif, keyed on index 0
  EXPECT_EQ(png.At(102, 102), png.At(90, 102));  // its black corner left out
  EXPECT_EQ(png.At(348, 264) >> 16, 220u);       // the lantern from pack.zip
  EXPECT_EQ(png.At(302, 202), png.At(290, 202));
  EXPECT_EQ(png.At(498, 348), 0x1A5A1Au);  // the leaf's vein from pack.lzh
  ASSERT_TRUE(png.Load(field));
  const uint32_t sky = png.At(10, 10), grass = png.At(10, 400);
  EXPECT_GT(sky >> 16, 0xE0u) << std::hex << sky;
  EXPECT_GT((grass >> 8) & 0xFF, (grass >> 16) & 0xFF) << std::hex << grass;
}

}  // namespace
}  // namespace velq::test
