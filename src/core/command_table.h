// The command table: each script command's name, the phases it may run in
// and its handler.
#pragma once

#include <array>
#include <string_view>

namespace velq {

struct Engine;

enum class CommandClass { kBoth, kDefineOnly, kGameOnly };

struct CommandEntry {
  std::string_view name;
  CommandClass phase;
  void (*handler)(Engine&);
};

inline constexpr int kCommandCount = 122;

const std::array<CommandEntry, kCommandCount>& CommandTable();

}  // namespace velq
