// The demo game's movie as a player sees it: written by the build's movie
// writer, decoded by the player's own path into the window picture, each
// frame must look like the picture it was drawn from. A lossy encoder
// that keeps stale blocks (a trail behind whatever moves) or cuts a
// gradient into bands fails here, and so does a decoder that shows the
// wrong frame or scales it wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "media/media_set.h"
#include "platform/platform.h"
#include "platform/video/movie_decoder.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

struct Difference {
  double psnr_db = 0;      // over the whole picture, all three colours
  double worst_block = 0;  // the largest mean difference in a 16x16 block
};

// Compares the window picture with the movie's own picture `source`, which
// the player scales up to the whole window. Scaling makes each window pixel
// a blend of the source pixels around the one it lies over, so a pixel is
// wrong only by how far it falls outside the range of those 3x3 source
// pixels: a sharp edge smoothed over a pixel costs nothing, a block of
// stale sky or a colour band does.
Difference Compare(WindowPicture& window, const media::RgbPicture& source) {
  const int w = source.width, h = source.height;
  const int scale_x = kScreenWidth / w, scale_y = kScreenHeight / h;
  // The range of each source pixel's 3x3 neighbourhood, per colour.
  std::vector<uint8_t> low(source.rgb.size()), high(source.rgb.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        uint8_t lo = 255, hi = 0;
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
          for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
            const uint8_t v = source.rgb[(static_cast<size_t>(ny) * w + nx) * 3 + c];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        low[(static_cast<size_t>(y) * w + x) * 3 + c] = lo;
        high[(static_cast<size_t>(y) * w + x) * 3 + c] = hi;
      }
  double squares = 0, worst = 0;
  constexpr int kBlock = 16;
  for (int by = 0; by < kScreenHeight; by += kBlock)
    for (int bx = 0; bx < kScreenWidth; bx += kBlock) {
      double block = 0;
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) {
          const uint8_t* bgr = window.PixelAt(x, y);
          const size_t i = (static_cast<size_t>(y / scale_y) * w + x / scale_x) * 3;
          for (int c = 0; c < 3; ++c) {
            const int shown = bgr[2 - c];
            const double d = std::max({0, low[i + c] - shown, shown - high[i + c]});
            squares += d * d;
            block += d;
          }
        }
      worst = std::fmax(worst, block / (kBlock * kBlock * 3));
    }
  const double mse = squares / (double{kScreenWidth} * kScreenHeight * 3);
  return {mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0, worst};
}

TEST(DemoMovieTest, EveryFrameDecodedByThePlayerMatchesThePictureItWasDrawnFrom) {
  TempGame game;
  ASSERT_TRUE(media::WriteMediaSet(game.dir().string()));
  MovieOpenResult opened = OpenMovieFile((game.dir() / "opening.avi").string());
  ASSERT_NE(opened.movie, nullptr) << opened.error;
  Movie& movie = *opened.movie;
  WindowPicture window;
  int frame = 0;
  double lowest_psnr = 99, worst_block = 0;
  int lowest_at = -1, worst_at = -1;
  while (!movie.Ended(movie.NextFrameMs()) && frame < media::kOpeningFrames) {
    if (!movie.ShowFrameAt(movie.NextFrameMs(), window)) break;
    const Difference d = Compare(window, media::OpeningFrame(frame));
    if (d.psnr_db < lowest_psnr) lowest_psnr = d.psnr_db, lowest_at = frame;
    if (d.worst_block > worst_block) worst_block = d.worst_block, worst_at = frame;
    ++frame;
  }
  EXPECT_EQ(frame, media::kOpeningFrames);
  // A clean movie stays near 50 dB with no block off by more than two
  // levels on average; Microsoft Video 1's bands and trail were under 30 dB
  // and 9 levels.
  EXPECT_GE(lowest_psnr, 40.0) << "frame " << lowest_at;
  EXPECT_LE(worst_block, 4.0) << "frame " << worst_at;
}

}  // namespace
}  // namespace velq::test
