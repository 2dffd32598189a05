// State of the script interpreter core.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_lines.h"

namespace velq {

enum class RunMode { kDefine, kGame };

struct Engine;

// Told of each command just before its handler runs, with the read position
// just past the name (the branch explorer; a play has none).
class CommandObserver {
 public:
  virtual ~CommandObserver() = default;
  virtual void BeforeCommand(Engine& e, std::string_view name) = 0;
};

inline constexpr uint32_t kScriptCapacity = 5'242'880;
inline constexpr int kMaxLabels = 5000;
inline constexpr int kVariableCount = 4096;
inline constexpr int kLocalVariableCount = 200;
inline constexpr int kMaxAliases = 4096;
inline constexpr int kGosubDepth = 1000;

// No statement is running (loading, or before the first one).
inline constexpr uint32_t kNoStatement = UINT32_MAX;

struct ScriptImage {
  std::vector<char> text;  // the script, LF line ends, NUL at the end
  uint32_t pos = 0;        // the one read position shared by every reader
  // The files the image was read from, for naming a position's file and line.
  std::vector<ScriptSource> sources;
  // The first line of each UTF-8 file that is not UTF-8, in image order.
  std::vector<ScriptEncodingNote> encoding_notes;
  // Where the statement (or the label) being read began: the place a fatal
  // error names. The read position may already stand on the next line.
  uint32_t statement_pos = kNoStatement;

  // The byte at `pos`: NUL at the end of the image, and past it too.
  char ByteAtPos() const { return pos < text.size() ? text[pos] : '\0'; }
};

struct LabelEntry {
  uint32_t offset = 0;
  std::string name;  // lower case
};

struct LabelTable {
  std::vector<LabelEntry> entries;  // at most kMaxLabels
  int32_t count = 0;
};

struct NumAliasEntry {
  std::string name;
  int32_t value = 0;
};
struct StrAliasEntry {
  std::string name;
  std::string value;
};

struct Variables {
  std::vector<int32_t> num = std::vector<int32_t>(kVariableCount, 0);
  std::vector<std::string> str = std::vector<std::string>(kVariableCount);
  std::vector<int32_t> lower = std::vector<int32_t>(kVariableCount, -1);
  std::vector<int32_t> upper = std::vector<int32_t>(kVariableCount, -1);
  std::vector<NumAliasEntry> num_aliases;  // definition order, at most kMaxAliases
  std::vector<StrAliasEntry> str_aliases;
  // Numbers of the variables intlimit has bounded, so that the clamp after
  // every numeric assignment need not visit all 4096 (it still checks each
  // one's upper bound, so a stale entry is harmless).
  std::vector<uint16_t> bounded;
};

struct GosubStack {
  std::array<uint32_t, kGosubDepth> slots{};
  int32_t depth = 0;
};

struct CoreState {
  ScriptImage script;
  LabelTable labels;
  Variables vars;
  GosubStack gosub;
  RunMode run_mode = RunMode::kDefine;  // the mode of the running interpreter
  bool restart_flag = false;            // set by definereset
  bool define_done = false;             // set by game
  std::string trap_label;               // armed by trap; empty: none
  // The version box's two lines (ASCII defaults; versionstr replaces them).
  std::string version_line1 = "Velquorin Version 1.07b";
  std::string version_line2 = "Velquorin for Linux";
  uint32_t random_seed = 0;  // the C library generator's state
  // The UTF-8 script has been said to be converted: once a run, not again
  // at each definereset.
  bool utf8_conversion_said = false;
  // The folder holds no script file: it is likely no game's folder, and
  // the end of the run writes none of the game's files into it.
  bool no_script = false;
  CommandObserver* command_observer = nullptr;  // not owned
};

}  // namespace velq
