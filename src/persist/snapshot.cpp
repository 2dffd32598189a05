// The snapshot of the page start and the two directions of the save-file
// layout: into the snapshot area, and out of a file's bytes with every
// field checked before anything of the running game changes.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/readers.h"
#include "core/saturate.h"
#include "persist/persist.h"
#include "persist/save_layout.h"
#include "persist/state_fields.h"

namespace velq {
namespace {

// A save holds the whole of the text window's history store.
static_assert(kSavedHistoryLimit == static_cast<size_t>(kTextHistoryCapacity));

// The to-memory direction: bytes appended at the cursor.
struct SnapshotStream {
  std::vector<uint8_t>& out;
  size_t cursor;

  // Reserves n bytes and moves the cursor past them. Growth at least doubles the area: with 65,536
  // bytes, a cursor of 65,534 and n of 4, it becomes 131,072. A resize may move the storage, so
  // the returned pointer holds only until the next call.
  uint8_t* Room(size_t n) {
    if (cursor + n > out.size()) out.resize(std::max(out.size() * 2, cursor + n));
    uint8_t* at = out.data() + cursor;
    cursor += n;
    return at;
  }
  // Shifts fix the byte order whatever the host's: 0x01020304 is stored as 04 03 02 01.
  void I32(int32_t& v) {
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* at = Room(4);
    at[0] = static_cast<uint8_t>(u), at[1] = static_cast<uint8_t>(u >> 8);
    at[2] = static_cast<uint8_t>(u >> 16), at[3] = static_cast<uint8_t>(u >> 24);
  }
  // The field limit is ignored here and enforced only when a file is read.
  void Str(std::string& s, size_t) {
    uint8_t* at = Room(s.size() + 1);
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = 0;
  }
  bool Count(int32_t&, int32_t) { return true; }
  static bool Reading() { return false; }
};

// The from-file direction. The first fault stops every later read and is
// kept for the caller.
struct FileStream {
  const std::vector<uint8_t>& in;
  size_t pos = 0;
  const char* problem = nullptr;

  void Fail(const char* why) {
    if (!problem) problem = why;
  }
  void I32(int32_t& v) {
    if (problem) return;
    // `pos` never passes the end of `in`, so the subtraction cannot wrap.
    if (in.size() - pos < 4) return Fail("the file ends inside a number");
    const uint8_t* p = in.data() + pos;
    v = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    pos += 4;
  }
  void Str(std::string& s, size_t limit) {
    if (problem) return;
    const uint8_t* start = in.data() + pos;
    // The search covers only the bytes left, so an unterminated string fails instead of running
    // past the buffer.
    const void* nul = std::memchr(start, 0, in.size() - pos);
    if (!nul) return Fail("the file ends inside a string");
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
    // The limit leaves out the NUL: with a limit of 255, a name of 255 bytes passes and one of 256
    // is refused.
    if (length > limit) return Fail("a string is longer than its field");
    s.assign(reinterpret_cast<const char*>(start), length);
    pos += length + 1;
  }
  // Must run before SerializeState loops over the return positions, because the depth just read
  // bounds an index into a fixed array. An earlier fault also ends the walk.
  bool Count(int32_t& n, int32_t max) {
    if (problem) return false;
    if (n < 0 || n > max) Fail("the gosub depth is out of range");
    return !problem;
  }
  static bool Reading() { return true; }
};

bool InRange(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

// The wait cursors as setcursor and abssetcursor leave them: placed one
// way or the other, offsets held within the position range.
const char* CheckWaitCursors(const SavedGame& g) {
  for (size_t k = 0; k < 2; ++k) {
    if (!InRange(g.cursor_relative[k], 0, 1)) return "a wait cursor's placement is out of range";
    if (!InRange(g.cursor_x[k], -kPositionLimit, kPositionLimit) ||
        !InRange(g.cursor_y[k], -kPositionLimit, kPositionLimit))
      return "a wait cursor's offset is out of range";
  }
  return nullptr;
}

// The values the engine could never have saved, and positions that would
// take the script outside itself.
const char* CheckValues(const SavedGame& g, uint32_t script_length) {
  if (const char* why = CheckWaitCursors(g)) return why;
  if (static_cast<size_t>(g.history_length) != g.history.size() || g.history_length < 0)
    return "the history length does not match its text";
  if (!InRange(g.history_pages, 0, kSavedHistoryPages)) return "the history has too many pages";
  for (int32_t c : {g.red, g.green, g.blue, g.mono_red, g.mono_green, g.mono_blue})
    if (!InRange(c, 0, 255)) return "a colour component is out of range";
  if (!InRange(g.window_effect, 0, 18)) return "the window effect is out of range";
  if (g.columns < 0 || g.rows < 0) return "the window size is negative";
  if (!InRange(g.window_color, -1, 0xFFFFFF)) return "the window colour is out of range";
  if (!g.background.empty() && g.background[0] == '#') {
    uint32_t rgb = 0;
    if (g.background.size() != 7 || !ParseColorDigits(std::string_view(g.background).substr(1), &rgb))
      return "the background colour is malformed";
  }
  if (!InRange(g.cd_track, -1, 99)) return "the CD track is out of range";
  if (g.position < 0 || static_cast<uint32_t>(g.position) >= script_length)
    return "the script position is past the end of the script";
  for (int32_t i = 0; i < g.gosub_depth; ++i) {
    const int32_t at = g.gosub[static_cast<size_t>(i)];
    if (at < 0 || static_cast<uint32_t>(at) > script_length) return "a return position is past the end of the script";
  }
  return nullptr;
}

}  // namespace

void CaptureState(const Engine& e, SavedGame& g) {
  PairStateFields(e, g, [](const auto& engine_field, auto& saved) { AssignField(saved, engine_field); });
  // The length has no engine field in PairStateFields, so it is derived here; CheckValues later
  // requires it to match the text.
  g.history_length = static_cast<int32_t>(g.history.size());
}

// Writing starts at the incoming `*size`, so a caller wanting a fresh image sets it to 0 first.
// Bytes behind the final `*size` are leftovers.
void WriteSavedGame(SavedGame& g, std::vector<uint8_t>& out, size_t* size) {
  SnapshotStream stream{out, *size};
  SerializeState(stream, g);
  *size = stream.cursor;
}

std::optional<SavedGame> ParseSaveFile(const std::vector<uint8_t>& bytes, uint32_t script_length,
                                       std::string* problem) {
  auto g = std::make_optional<SavedGame>();
  FileStream stream{bytes};
  SerializeState(stream, *g);
  const char* why = stream.problem;
  if (!why && stream.pos != bytes.size()) why = "there are bytes after the last field";
  // Values are checked only after a clean walk, since CheckValues indexes `gosub` up to a depth
  // that Count must have accepted.
  if (!why) why = CheckValues(*g, script_length);
  if (!why) return g;
  *problem = why;
  return std::nullopt;
}

void TakeSnapshot(Engine& e) {
  e.persist.snapshot_pending = true;
  e.persist.snapshot_pos = e.core.script.pos;
}

void CommitSnapshot(Engine& e) {
  PersistState& p = e.persist;
  // A second commit in the same step returns here and keeps the bytes already made, even if the
  // state has since changed.
  if (!p.snapshot_pending) return;
  p.snapshot_pending = false;
  if (p.snapshot.empty()) p.snapshot.resize(kSnapshotCapacity);
  CaptureState(e, p.captured);
  // Has to follow CaptureState, which fills in the live read position; the step's start replaces
  // it before the bytes are written.
  p.captured.position = static_cast<int32_t>(p.snapshot_pos);
  p.snapshot_size = 0;
  WriteSavedGame(p.captured, p.snapshot, &p.snapshot_size);
}

}  // namespace velq
