// Where a game's own files go. A game folder we may write into keeps its
// save slots beside the script, as the games expect; a game on a read-only
// mount or installed for everyone writes into a folder of its own under
// $XDG_DATA_HOME/velquorin/ (else ~/.local/share/velquorin/), and files not
// written there yet are read from the game folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace velq {

// The folder name a game gets under velquorin/: the last component of its
// absolute path (reduced to a plain name) and a hash of the whole path, so
// two games of the same name never share one. At most 255 bytes: a longer
// component is cut on a whole UTF-8 character, before the hash.
std::string WriteFolderName(std::string_view game_dir_abs);

// Decides where the game in the current directory writes: an empty string
// for the game folder itself, else the per-game folder (created private,
// path ending in '/'). When no per-game folder can be made, the game
// folder is kept, standard error says so, and writes there will fail.
std::string ChooseWriteFolder();
// The per-game folder of the game at `game_dir` (absolute), created when
// missing; empty when it cannot be made.
std::string PerGameFolder(const std::string& game_dir);

// Reads a game file as outside input (the bounded reader, with `limit`):
// the per-game folder's copy when there is one, else the game folder's.
std::optional<std::vector<uint8_t>> ReadGameFile(const std::string& write_folder, std::string_view name, size_t limit,
                                                 FileError* why = nullptr);
// True when the copy ReadGameFile reads is the one WriteGameFile would
// replace: always for the game folder, else when the per-game folder holds
// one of its own.
bool GameFileIsInWriteFolder(const std::string& write_folder, std::string_view name);
// Writes a game file atomically into the write folder (the game folder
// when `write_folder` is empty).
bool WriteGameFile(const std::string& write_folder, std::string_view name, const std::vector<uint8_t>& bytes);

// Removes the temporaries that saves of runs killed while writing left in
// the write folder (the game folder when `write_folder` is empty), and
// nothing else: a regular file of this user (a link is never followed)
// whose name `is_ours` accepts (the temporary pattern of a file the game
// writes: IsTemporaryOf), last changed before now and not locked by a
// writer still at work (headless runs take no single-instance lock, so
// another copy may be saving into the same folder). Called once at start,
// before this run writes anything. The count removed.
int RemoveLeftTemporaries(const std::string& write_folder, const std::function<bool(std::string_view)>& is_ours);

// When a game file was last changed, in local time: the per-game folder's
// copy when there is one, else the game folder's; none when neither exists.
struct LocalFileTime {
  int month = 1, day = 1, hour = 0, minute = 0;  // month 1..12
};
std::optional<LocalFileTime> GameFileTime(const std::string& write_folder, std::string_view name);

}  // namespace velq
