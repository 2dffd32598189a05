// The system's single error path, and the unwinding that ends a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/run_end.h"

namespace velq {

struct Engine;

// Message box titles that many errors share (UTF-8, as every literal in the
// source; callers convert with Sjis).
inline constexpr std::string_view kErrorTitle = "エラー";
inline constexpr std::string_view kSyntaxErrorTitle = "構文エラー";
inline constexpr std::string_view kDivisionErrorTitle = "０除算エラー";

// Shows the message box (title and message are Shift-JIS), stops every
// sound channel and the movie, then destroys the main window. Never returns.
[[noreturn]] void FatalError(Engine& e, std::string_view title, std::string_view message);

// Destroys the main window: unwinds to the engine run, which performs the
// destruction sequence and ends the program.
[[noreturn]] void DestroyMainWindow(Engine& e, ExitReason reason);

// printf-style formatting of a Shift-JIS message with one "%s" or "%d".
std::string FormatMessage(std::string_view format, std::string_view arg);
std::string FormatMessage(std::string_view format, long long arg);

}  // namespace velq
