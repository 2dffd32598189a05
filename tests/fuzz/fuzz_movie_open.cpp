// The movie opener and player on any bytes written as a movie file: it
// opens or fails with a reason, and an opened movie plays to its end (at
// most a few hundred frames) into a window picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "platform/platform.h"
#include "platform/video/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velq::fuzz;
  WriteScratchFile("movie.avi", std::string_view(reinterpret_cast<const char*>(data), size));
  velq::MovieOpenResult opened = velq::OpenMovieFile(ScratchFolder() + "/movie.avi");
  if (!opened.movie) {
    if (opened.failure == velq::MovieFailure::kNone) std::abort();
    return 0;
  }
  // One window picture for the process, as the game's window has: a fresh
  // one per input cost more than opening most movies.
  static velq::WindowPicture picture;
  for (int frame = 0; frame < 300 && !opened.movie->Ended(opened.movie->NextFrameMs()); ++frame)
    opened.movie->ShowFrameAt(opened.movie->NextFrameMs(), picture);
  return 0;
}
