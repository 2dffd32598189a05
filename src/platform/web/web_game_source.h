// The game the player chooses, put into the in-memory file system before
// the engine starts. An exported page's game.json is read by the page
// (page/player.js); without one, the "choose a game" screen (page/
// game_source.js) takes a folder, a dropped folder or a .zip file. The
// files of a folder are written by the page; a .zip is unpacked here, by
// our own ZIP reader, which the page calls while main waits for the game.
#pragma once

#include <string>

namespace velq {

// Unpacks the game in the .zip at `zip_path` into `game_dir` (which must
// not exist yet; it is made): the archive's lone top folder, when it holds
// nothing else, is the game's folder. The .zip is removed afterwards. False,
// with `*problem` set (UTF-8, for the chooser to show), when it is no ZIP
// archive we can read, is too large for the page, or holds no usable file.
bool UnpackGameZip(const std::string& zip_path, const std::string& game_dir, std::string* problem);

}  // namespace velq
