// The movie decoder both backends share: libavformat and libavcodec read
// the file, libswscale scales every shown frame to the whole window picture
// in its bottom-up blue-green-red layout.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/movie.h"

namespace velq {

// Largest movie picture decoded, a side; a larger one fails to open.
inline constexpr int kMaxMovieSide = 4096;

// Opens `path`: a regular file only, read through the plain file protocol
// (a playlist inside a movie file never makes the decoder open other files
// or addresses), in one of the usual movie containers.
// With `audio`, the file's sound track (if it has one) plays through it from
// the start, and the pictures follow how much of it has been played.
MovieOpenResult OpenMovieFile(const std::string& path, AudioOutput* audio = nullptr);

}  // namespace velq
