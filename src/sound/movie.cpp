#include "sound/movie.h"

#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/wait.h"
#include "graphics/frame_holder.h"
#include "graphics/graphics.h"
#include "graphics/plugins.h"
#include "platform/files.h"

namespace velq {
namespace {

[[noreturn]] void MovieError(Engine& e, MovieFailure failure, const std::string& text) {
  const char* title = failure == MovieFailure::kOpen        ? "AVI Error 1"
                      : failure == MovieFailure::kNoPicture ? "AVI Error 2"
                                                            : "AVI Error 3";
  FatalError(e, title, text);
}

// The file on disk the movie plays from: the game's own file, else an
// archive member unpacked into the temporary directory (remembered, so
// that closing the movie deletes it).
std::string FindMovieFile(Engine& e, std::string_view name) {
  if (std::optional<std::string> path = ResolvePath(name); path && FileExists(name)) {
    e.sound.movie_temp_file = false;
    return *path;
  }
  std::string extracted(name);
  if (!FetchFromArchive(e, &extracted))
    FatalError(e, Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sを開けません。"), name));
  e.sound.movie_temp_file = true;
  e.sound.movie_temp_path = extracted;
  return extracted;
}

// Shows the frame due now (`frames` draws it when it may be seen); true
// once the movie has ended.
bool ShowDueFrame(Engine& e, uint32_t start_ms, FrameHolder& frames) {
  Movie& movie = *e.sound.movie;
  const uint32_t played_ms = movie.PlayedMs(e.platform.NowMs() - start_ms);
  if (movie.AdvanceTo(played_ms)) frames.Show();
  return movie.Ended(played_ms);
}

// When to wake for the next frame, on the engine's clock. The movie's own
// clock (its sound track's, when it has one) may run a little behind or
// ahead of the engine's, so the wait is the distance still to go on it.
uint32_t NextFrameWake(Engine& e, uint32_t start_ms) {
  const Movie& movie = *e.sound.movie;
  const uint32_t now_ms = e.platform.NowMs();
  const uint32_t played_ms = movie.PlayedMs(now_ms - start_ms);
  const uint32_t next_ms = movie.NextFrameMs();
  return now_ms + (next_ms > played_ms ? next_ms - played_ms : 1);
}

// Closes the movie however PlayMovie is left, the end of the run included.
struct MovieCloser {
  Engine& e;
  ~MovieCloser() { CloseMovie(e); }
};

}  // namespace

int32_t PlayMovie(Engine& e, std::string_view name, int32_t clickable) {
  CloseMovie(e);
  const std::string path = FindMovieFile(e, name);
  MovieCloser closer{e};
  MovieOpenResult opened = e.platform.OpenMovie(path);
  if (!opened.movie) MovieError(e, opened.failure, opened.error);
  e.sound.movie = std::move(opened.movie);
  e.platform.Trace("movie", name);
  e.sound.movie_playing = true;
  const uint32_t start_ms = e.platform.NowMs();
  WaitRules rules;
  rules.animate = false;  // nothing of the engine's is drawn over the movie
  rules.ends = [&](bool) { return clickable != 0 && e.shell.left_click; };
  // Decoding goes on frame by frame (the next frame's time paces the wait);
  // only the drawing waits until someone may see it.
  FrameHolder frames(e, [&] {
    if (e.sound.movie && e.sound.movie->DrawShown(e.platform.Picture())) e.platform.Present(kScreenRect);
  });
  rules.tick = [&](bool) { return ShowDueFrame(e, start_ms, frames); };
  rules.next_wake = [&]() -> std::optional<uint32_t> { return NextFrameWake(e, start_ms); };
  RunWait(e, rules);
  frames.Flush();
  CloseMovie(e);
  // The movie covered the window; the engine's picture comes back.
  CopyDisplayToWindow(e, kScreenRect);
  return 1;
}

void CloseMovie(Engine& e) {
  e.sound.movie.reset();
  e.sound.movie_playing = false;
  if (e.sound.movie_temp_file) DeleteExtract(e, e.sound.movie_temp_path);
  e.sound.movie_temp_file = false;
  e.sound.movie_temp_path.clear();
}

void cmd_avi(Engine& e) {
  const std::string name = ReadStringValue(e);
  ExpectComma(e);
  const int32_t clickable = ReadNumber(e);
  PlayMovie(e, name, clickable);
}

}  // namespace velq
