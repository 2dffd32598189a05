// Loading the script again while the game plays, for an author editing it:
// F5, or a change to a script file on disk, asks for it; at the next wait
// for the player the game goes back to the start of the page on screen, in
// the new script, with the state as it was when that page began.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velq {

struct Engine;
struct ScriptImage;
struct LabelTable;

// The window procedure's part: a kControl message with Control::kReload
// sets the request, which the waits for the player take.
bool IsReloadRequest(const struct Message& m);
void RequestReload(Engine& e);

// Called by the waits for the player (the click wait, choices) between
// messages: when a reload was asked for, loads the script files again. On
// success the game stands at the start of its page in the new script, a
// notice says so, `game_loaded` is raised (the wait gives up as after a
// load) and true is returned. A new script that cannot be loaded (a file
// unreadable, a label defined twice, a statement the game would stop at,
// the page's label gone) shows its error box with its place, and the old
// script plays on, unchanged: false.
bool ReloadIfRequested(Engine& e);

// Where image offset `pos` of `old_script` stands in `new_script`: at the
// same label (the last one at or before `pos`; the image start before the
// first), the same number of bytes after it when everything from the label
// up to `pos` reads the same in both, else at the label itself. Nothing,
// with the label's name in `*missing`, when the new script lacks it.
std::optional<uint32_t> MoveScriptPosition(const ScriptImage& old_script, const LabelTable& old_labels,
                                           const ScriptImage& new_script, const LabelTable& new_labels, uint32_t pos,
                                           std::string* missing);

}  // namespace velq
