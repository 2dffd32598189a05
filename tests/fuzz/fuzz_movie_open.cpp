// The movie opener and player on any bytes written as a movie file: it
// opens or fails with a reason, and an opened movie plays to its end (at
// most a few hundred frames) into a window picture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/video/movie_decoder.h"

namespace {

const std::string& MoviePath() {
  static const std::string path = [] {
    char name[] = "/tmp/velq-fuzz-movie-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(MoviePath().c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  velq::MovieOpenResult opened = velq::OpenMovieFile(MoviePath());
  if (!opened.movie) {
    if (opened.failure == velq::MovieFailure::kNone) std::abort();
    return 0;
  }
  velq::WindowPicture picture;
  for (int frame = 0; frame < 300 && !opened.movie->Ended(opened.movie->NextFrameMs()); ++frame)
    opened.movie->ShowFrameAt(opened.movie->NextFrameMs(), picture);
  return 0;
}
