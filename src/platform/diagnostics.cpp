/*
 * Prints a prefixed message while holding the standard error lock.
 */
#include "platform/diagnostics.h"

#include <cstdio>

namespace velq {

void Diagnostic(std::string_view line) {
  const std::lock_guard<std::mutex> hold(StandardErrorLock());
  // The precision bounds the read; views may lack a terminator.
  std::fprintf(stderr, "velquorin: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace velq
