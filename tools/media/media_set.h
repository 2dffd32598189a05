// The movie, pictures and archive that the demo game and the media test
// game share, drawn from code so that the repository holds only their
// recipe.
#pragma once

#include <string>

#include "media/media_writer.h"

namespace velq::media {

// The demo movie's pictures: kOpeningFrames of them at kOpeningFps, each
// kOpeningWidth x kOpeningHeight; OpeningFrame(i) draws picture i.
inline constexpr int kOpeningFrames = 45, kOpeningFps = 15, kOpeningWidth = 320, kOpeningHeight = 240;
RgbPicture OpeningFrame(int i);

// Writes into `dir` (which must exist):
//   opening.avi  320x240, Motion JPEG (4:4:4), 15 frames a second, 3 s, with a
//                sound track: a ball rolling across a sunrise;
//   sky.png      640x480 background: a blue gradient with a white moon at
//                (480, 120);
//   field.jpg    640x480 background: green field under an orange sky;
//   star.gif     64x64, 8 bits: a yellow star on palette index 0 (black);
//   pack.zip     "pics/lantern.png" (96x128, red lantern on black) and
//                "se/chime.wav" (a short chime, 22,050 Hz mono);
//   pack.lzh     "pics/leaf.png" (96x96, a green leaf on black).
// Returns false when a file could not be written.
bool WriteMediaSet(const std::string& dir);

}  // namespace velq::media
