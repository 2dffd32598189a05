// Diagnostics for the person running the program: one line on standard
// error, never in the transcript. The engine says there what it could not
// read or write without stopping the game (a damaged settings file, a full
// disk at the end of the run).
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velq {

// Writes "velquorin: <line>" and a line feed to standard error (UTF-8);
// a line feed inside `line` is written as "\n", so it stays one line.
void Diagnostic(std::string_view line);

// `text` with each line feed written as the two characters "\n": the one
// line a transcript payload or a diagnostic must be.
std::string OneLine(std::string_view text);

// Held by whoever points standard error elsewhere for a moment (the sound
// card's opening silences the sound library's complaints, on a thread of
// its own at start): a Diagnostic waits for it rather than be lost.
// Inline, so the sound library's target shares it without linking ours.
inline std::mutex& StandardErrorLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace velq
