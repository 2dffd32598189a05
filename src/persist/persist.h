// Persistence operations other subsystems call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/save_folder.h"

namespace velq {

struct Engine;
struct SavedGame;

// The page snapshot: the state as at the start of the last main-loop step
// taken while the text page was empty, as a save file's bytes.
//
// TakeSnapshot runs before every such step, so it only notes that the
// snapshot now stands for this step (and where the step starts): two
// stores. CommitSnapshot makes the bytes from the live state, which at
// that moment still is the step's starting state but for the read
// position, kept aside. It is called wherever the state is about to move
// on from there: before the page gets its first text or a line break
// (DrawTextLine, NewLine, locate), when the system menu opens (a save may
// follow) and by SaveGame. A command that changes saved state and then
// opens the system menu on an empty page would have to commit first.
void TakeSnapshot(Engine& e);
void CommitSnapshot(Engine& e);

// "save%d.dat" for a 1-based slot.
std::string SaveSlotFileName(int32_t slot);
// Writes the last snapshot to the slot's file, replacing it atomically (a
// failed or interrupted write leaves the old file whole). A failure says so
// in a box and returns false; the game goes on.
bool SaveGame(Engine& e, int32_t slot);
// Reads the slot's file, checks it whole and every picture it names, and
// only then replaces the running game's state with it: sound stopped,
// fields restored, pictures installed, the empty page shown. A missing,
// damaged or hostile file shows a load error box and returns false with
// the game unchanged. The caller (the system menu) raises `game_loaded`.
bool LoadGame(Engine& e, int32_t slot);
// The page snapshot's state, committed and read back, to return the running
// game to the start of its page (a reload of the script in place); none
// before the first snapshot. The caller may move its script positions.
std::optional<SavedGame> PageStartState(Engine& e);
// Puts `g` into the running game as LoadGame puts a file's state: its
// pictures loaded first (a missing one shows the load error box and
// returns false with the game unchanged), then sound stopped, fields
// restored, the empty page shown; `g` becomes the page snapshot. The
// caller raises `game_loaded`.
bool RestorePageState(Engine& e, const SavedGame& g);
// When the slot's file was last written (local time); none when the slot
// is empty.
std::optional<LocalFileTime> SaveSlotTime(Engine& e, int32_t slot);
// Decides once where the game's files are written (engine start).
void ChooseGameWriteFolder(Engine& e);
// True when the file log holds `name` upper-cased (a to z, every byte).
// Asked by `fchk`, whether or not `filelog` was given.
bool FileLogContains(const Engine& e, std::string_view name);
// Adds a picture's name (tag removed) to the file log when `filelog` was
// given and the name is new. Called for every picture asked for, before it
// is looked for; a full log (4,000 names) takes no more.
void LogImageName(Engine& e, std::string_view name);

// What every start of the engine sets: nine save slots until `savenumber`.
void ResetPersistAtEngineStart(Engine& e);

// Engine start and the window's destruction. A missing file is no error;
// a damaged one is said on standard error, left as it is (also at the
// end of the run) and the run goes on from the defaults. Writes at the end
// that fail are said on standard error and end nothing.
void ReadGlobalVariables(Engine& e);
void WriteGlobalVariables(Engine& e);
void ReadFileLog(Engine& e);
void WriteFileLog(Engine& e);
void ReadEnvironment(Engine& e);
void WriteEnvironment(Engine& e);

}  // namespace velq
