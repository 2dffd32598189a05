// --export-web: a game folder and the web player written as a static site
// that any web host serves. The site is the player's folder, the game's
// files under game/ and game.json beside index.html listing them:
//   {"title": "...", "files": [{"path": "0.txt", "size": 1234}, ...]}
// (paths relative, '/' between folders, names in UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq {

// Bounds of an export: a browser holds the whole game in memory.
inline constexpr uint64_t kExportFileLimit = 65'536;
inline constexpr uint64_t kExportByteLimit = uint64_t{2} << 30;
inline constexpr int kExportDepthLimit = 32;

struct WebExportRequest {
  std::string game_dir;    // absolute
  std::string out_dir;     // absolute
  std::string player_dir;  // absolute: the built web player (index.html, velquorin.js, ...)
};

struct WebExportResult {
  bool ok = false;
  std::string failure;             // for a person, UTF-8, when !ok
  std::vector<std::string> notes;  // files left out and why
  std::string title;               // UTF-8
  uint64_t files = 0, bytes = 0;   // the game's, as exported
  bool replaced_earlier = false;   // OUT_DIR held an earlier export
};

// Writes the site. It is built in a new folder beside OUT_DIR and moved
// into place at the end, so a failure leaves OUT_DIR as it was. OUT_DIR
// may be missing, empty, or an earlier export (its top level holds only
// game.json, game/ and names the player has), which is replaced whole;
// any other folder is refused. Of the game folder, regular files are
// copied; a link is followed only to a regular file inside the game
// folder; folders and files whose names start with '.' (an author's .git,
// editor files) are left out, as are the saves of the author's own play
// beside the script (save<slot>.dat and what a save cut short left) and
// names that are neither UTF-8 nor Shift-JIS. A Shift-JIS name is written as its UTF-8 form, which the
// player's lookup matches as the desktop's does. The title is the one the
// game's define block sets, else the folder's name.
WebExportResult ExportWeb(const WebExportRequest& request);

// The player folder: $VELQUORIN_WEB_PLAYER when set, else web/player beside
// the folder of the running program (build/release/velquorin next to
// build/web/player).
std::string FindWebPlayer();

// The command line after --export-web: GAME_DIR OUT_DIR. Exit status 0
// exported, 1 the export failed, 2 usage.
int RunExportWebCommand(const std::vector<std::string>& args);

}  // namespace velq
