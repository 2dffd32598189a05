// demo_media: writes the demo game's movie, PNG, JPEG and GIF pictures and
// its archives into the folder given as the only argument.
//
//   demo_media DIR
#include <cstdio>

#include "media/media_set.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: demo_media DIR\n", stderr);
    return 2;
  }
  // The encoders' notes (a colour conversion done the plain way) are no
  // news for someone building the game; errors still show.
  av_log_set_level(AV_LOG_ERROR);
  if (!velq::media::WriteMediaSet(argv[1])) {
    std::fprintf(stderr, "demo_media: could not write the files into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
