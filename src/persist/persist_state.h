// Persistence switches, the file log and the page snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "persist/save_layout.h"

namespace velq {

// The snapshot area's size; a state that needs more (a long history, long
// string variables) makes it grow once.
inline constexpr size_t kSnapshotCapacity = 65'536;

// Put back by every start of the engine, before the define block.
struct PersistStartDefaults {
  int32_t save_slot_count = 9;  // savenumber
};

// The switches of the define block stay set once set, across restarts too.
struct PersistState : PersistStartDefaults {
  bool global_save_on = false;        // globalon
  bool file_log_on = false;           // filelog
  std::vector<std::string> file_log;  // names of pictures seen, upper-cased
  // A file of the write folder refused at the last read (damaged or
  // foreign) is not written over at the end of the run.
  bool global_file_refused = false;
  bool file_log_refused = false;
  bool environment_refused = false;
  // The state at the start of the current page, as a save file's bytes:
  // snapshot[0, snapshot_size). Empty before the first snapshot.
  std::vector<uint8_t> snapshot = std::vector<uint8_t>(kSnapshotCapacity);
  size_t snapshot_size = 0;
  SavedGame captured;  // the fields of the last snapshot, reused so a snapshot allocates nothing
  // TakeSnapshot marked a step whose bytes CommitSnapshot has not made yet;
  // `snapshot_pos` is where that step starts.
  bool snapshot_pending = false;
  uint32_t snapshot_pos = 0;
  // Where the game's own files are written: empty for the game folder,
  // else the per-game folder (ending in '/'). Chosen once at start.
  std::string write_folder;
  bool write_folder_chosen = false;
};

}  // namespace velq
