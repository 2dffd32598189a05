// Handlers for commands whose subsystem this build does not contain yet:
// the script gets a clear fatal error naming the command instead of a
// crash or a silent skip.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

[[noreturn]] void CommandNotAvailable(Engine& e, std::string_view name);

}  // namespace velq

#define VELQ_PENDING_COMMAND(name) \
  void cmd_##name(Engine& e) {     \
    CommandNotAvailable(e, #name); \
  }
