// Movies: `avi` plays one over the whole window and waits for its end.
#pragma once

#include <cstdint>
#include <string_view>

namespace velq {

struct Engine;

// Plays the movie file `name` (on disk, else from the registered archives)
// over the whole window until it ends or, when `clickable`, until a click
// is pending. The click is left pending. Errors end the run: "ロードエラー"
// for a file found nowhere, "AVI Error 1" to "3" for one that cannot be
// played. Returns 1.
int32_t PlayMovie(Engine& e, std::string_view name, int32_t clickable);

// Stops and closes the movie, if one is open, and deletes the archive
// extract it played from. Harmless when there is none (every stop of all
// sound calls it).
void CloseMovie(Engine& e);

}  // namespace velq
