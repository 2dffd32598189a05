// The game the page plays, put into the in-memory file system before the
// engine starts: the files an exported page lists in its game.json, or the
// game the player chooses on the "choose a game" screen (a folder, a
// dropped folder, a .zip file, which our own ZIP reader unpacks). The page's
// side is page/game_source.js.
#pragma once

#include <optional>
#include <string>

namespace velq {

// Where the game's files go; the engine runs with it as its folder.
inline constexpr const char* kWebGameFolder = "/game";

struct WebGame {
  std::string title_utf8;  // game.json's title, else the folder's or the .zip's name
  std::string folder;      // kWebGameFolder
};

// Waits (through Asyncify) until the page has a game and writes it under
// /game. A .zip that cannot be used sends the player back to the chooser
// with the reason; an exported page whose files cannot be loaded gives
// nothing, with `*problem` set to the message (UTF-8).
std::optional<WebGame> TakeWebGame(std::string* problem);

}  // namespace velq
