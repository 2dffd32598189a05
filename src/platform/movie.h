// A movie played over the window picture.
//
// The engine opens a movie file through Platform::OpenMovie, then, as time
// passes, asks it to put the frame due at the time played so far into the
// window picture (scaled to the whole 640x480 area) and presents it itself.
// The engine decides when to ask (it waits until NextFrameMs), so the same
// player runs on the desktop's real clock and the headless virtual one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velq {

struct WindowPicture;

class Movie {
 public:
  virtual ~Movie() = default;
  // Decodes up to the frame due `played_ms` after the start and draws it
  // into `picture`; frames already late are skipped, not drawn. Returns
  // true when the picture changed.
  bool ShowFrameAt(uint32_t played_ms, WindowPicture& picture) { return AdvanceTo(played_ms) && DrawShown(picture); }
  // The two halves of ShowFrameAt, for a player that draws a frame only
  // when someone may see it. AdvanceTo decodes up to the frame due
  // `played_ms` and returns true when a frame came due that can be drawn;
  // DrawShown draws the last such frame into `picture` (false when there
  // is none), however many frames came due since.
  virtual bool AdvanceTo(uint32_t played_ms) = 0;
  virtual bool DrawShown(WindowPicture& picture) = 0;
  // When the next frame is due (ms after the start); after the last frame,
  // the movie's end.
  virtual uint32_t NextFrameMs() const = 0;
  // True once the last frame has been shown for its time.
  virtual bool Ended(uint32_t played_ms) const = 0;
  // The time played so far: the sound track's clock when the movie plays
  // sound, else `elapsed_ms`, the time since the start.
  virtual uint32_t PlayedMs(uint32_t elapsed_ms) const = 0;
};

// The step of opening at which a movie failed; the engine's error title
// names it.
enum class MovieFailure {
  kNone,
  kOpen,       // the file is no movie the decoder reads
  kNoPicture,  // no video stream that can be decoded
  kNoOutput,   // the picture cannot be converted for the window
};

struct MovieOpenResult {
  std::unique_ptr<Movie> movie;  // set on success
  MovieFailure failure = MovieFailure::kNone;
  std::string error;  // the decoder's own text (ASCII) on failure
};

}  // namespace velq
