/*
 * Writes a message to standard error under a shared lock, with line feeds spelled out as \n so
 * that it stays on one line.
 */
#include "platform/diagnostics.h"

#include <cstdio>

namespace velq {

void Diagnostic(std::string_view line) {
  const std::string one = OneLine(line);
  const std::lock_guard<std::mutex> hold(StandardErrorLock());
  std::fprintf(stderr, "velquorin: %s\n", one.c_str());
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace velq
