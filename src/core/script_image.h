// The script image and its labels: loading the script files, the label
// scan, and the one jump operation every other jump goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velq {

struct Engine;
struct ReadFailure;

// Replaces the script image with the game's script: numbered text files
// "0.txt".."99.txt" (CR LF read as LF, each file followed by one LF), or
// one of the scrambled files when there is no "0.txt". The image ends with
// a NUL. A script of kScriptCapacity bytes or more is fatal. `pos` is 0.
// `sources` records each file read and where it starts in the image.
// A file that is UTF-8 (see IsUtf8Script) is converted to Shift-JIS first,
// with one line on standard error; a character Shift-JIS cannot hold is
// fatal, naming the file and line. A line of such a file that is not UTF-8
// is kept as it is (Shift-JIS), and the first one of each file is noted in
// `encoding_notes` and said on standard error, "FILE:LINE: message". What
// is said is said once a run, however often definereset loads. A folder with no script file at all is
// fatal too, naming the folder and the names looked for.
void LoadScript(Engine& e);
// The same load, which on failure leaves the box it would show in
// `failure` and returns false instead of ending the run (for --check).
bool TryLoadScript(Engine& e, ReadFailure* failure);

// Whether the game folder holds any file LoadScript reads: a numbered text
// file "0.txt".."99.txt" or one of the scrambled files.
bool GameHasScript();
// The names of every file LoadScript may read, as it looks for them.
std::vector<std::string> ScriptFileNames();

// Builds the label table from the loaded image; leaves `pos` at the final
// NUL. Fatal on a duplicate name or on more than kMaxLabels labels.
void ScanLabels(Engine& e);
// Its non-throwing form, as the readers' Try forms (core/readers.h), for
// the script checker: false with the error in `*failure`, `pos` and
// `statement_pos` at the label that failed.
bool TryScanLabels(Engine& e, ReadFailure* failure);

// Moves the read position to the label `name` (without `*`, any case).
// Fatal, naming `name` as given, when there is no such label.
void JumpToLabel(Engine& e, std::string_view name);

// Pushes `pos` on the GosubStack (gosub, selgosub); a full stack ends the
// run with the stack error.
void PushReturnPosition(Engine& e, uint32_t pos);

}  // namespace velq
