// The branch explorer: plays a game headless and, at every decision (each
// item of a choice, each button of a button wait with the click outside and
// the right click, each answer of an input dialog), puts back the state the
// game can observe and plays every branch in turn, depth first. A path ends
// at `end`, a fatal error, a reset, or at a decision in a state already
// explored (same script position, variables and gosub stack): loops and
// branches that rejoin are explored once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velq {

struct ExploreOptions {
  std::string game_dir = ".";
  std::string report_file;           // JSON; empty: none
  std::string lines_file;            // every line shown, for translators; empty: none
  std::string shots_dir;             // a PNG of each distinct page; empty: none
  std::vector<std::string> answers;  // UTF-8; empty: the defaults
  uint64_t max_paths = 10'000;
  std::optional<uint64_t> max_ms;  // real time
};

// One step of a path: the item taken, by its text (UTF-8) and its index
// among what the decision offered.
struct PathStep {
  std::string text;
  int32_t index = 0;
};

struct ExploreFatal {
  std::string place;    // file:line
  std::string message;  // title: message, UTF-8
  std::vector<PathStep> path;
};

struct ExplorePlace {
  std::string place;  // file:line
  std::string text;   // UTF-8: a label's name, a line's text
};

struct ExploreResult {
  uint64_t paths = 0;
  uint64_t joined = 0;               // paths that ended at an explored state
  uint64_t endings = 0;              // distinct places a path ended at
  std::vector<ExploreFatal> fatals;  // one per distinct error and place
  std::string limit;                 // "--max-paths" or "--max-ms" when one stopped the walk
  std::vector<ExplorePlace> unreached_labels, unshown_lines;
  std::vector<ExplorePlace> lines;  // every line and item shown, script order
  std::string start_error;          // the game could not be started (UTF-8)
};

// Runs the exploration in the current folder (the game's).
ExploreResult Explore(const ExploreOptions& options);

// The --explore command line (the arguments after --explore). Exit status:
// 0 every path explored and none fatal, 1 a fatal error found, 2 usage,
// 3 a limit stopped the walk before every path was explored.
int RunExploreCommand(const std::vector<std::string>& args);

}  // namespace velq
