// How a run ends. Whatever ends it (the script's `end`, the close box, a
// fatal error, a headless run reaching --until or running out of input, or
// a signal)
// throws this one exception type; the engine run catches it, performs the
// main window's destruction sequence and returns the reason. The program's
// exit status is chosen from the reason by main, which knows how it runs.
#pragma once

#include <string_view>

namespace velq {

// kSignal: SIGTERM, SIGINT or SIGHUP (end_signals.h).
enum class ExitReason { kEnd, kClose, kFatal, kUntil, kNoInput, kSignal };

struct EngineExit {
  ExitReason reason;
};

// The word of the `exit` transcript line.
constexpr std::string_view ExitReasonName(ExitReason reason) {
  switch (reason) {
    case ExitReason::kEnd:
      return "end";
    case ExitReason::kClose:
      return "close";
    case ExitReason::kFatal:
      return "fatal";
    case ExitReason::kUntil:
      return "until";
    case ExitReason::kNoInput:
      return "no input";
    case ExitReason::kSignal:
      return "signal";
  }
  return "end";
}

}  // namespace velq
