// The player's saves and settings in the browser's persistent storage.
//
// /persist is emscripten's IndexedDB file system: what it holds is loaded
// once, before the engine starts, and written back after each change under
// it (the atomic replacement of a file is its rename, so a save reaches
// the browser's store once it is whole; a removal and a file closed after
// writing count too). The engine's own file code does the rest unchanged:
// the game folder /game is made read-only, so every game writes into a
// folder of its own under $XDG_DATA_HOME, which is set here to the game's
// place in /persist; the settings store ($XDG_CONFIG_HOME) is shared by
// all games, as on the desktop.
#pragma once

#include <string>
#include <string_view>

namespace velq {

inline constexpr const char* kWebPersistFolder = "/persist";

// The key a game's saves live under: its title made into a plain file name
// (cut on a whole character) and a digest of its file list (every regular
// file's path below `game_dir` and size), so that two games of one title,
// or a game and its next version with other files, keep apart.
std::string WebGameKey(std::string_view title_utf8, const std::string& game_dir);

// Mounts /persist, loads it from the browser's store (waits, through
// Asyncify), points $XDG_DATA_HOME and $XDG_CONFIG_HOME into it for the game
// `game_key`, and makes `game_dir` read-only. False when the browser keeps
// nothing (a private window, storage turned off): the game then still runs
// and saves, but its saves last only until the page closes; standard error
// says so.
bool OpenWebStorage(const std::string& game_key, const std::string& game_dir);

// OpenWebStorage for the game in `game_dir`, keyed by the page's title
// (game.json's, or the chosen folder's name) and the game's files.
bool OpenWebStorageForGame(const std::string& game_dir);

}  // namespace velq
