// Inside the text subsystem: the text display without its transcript line,
// for commands that draw something other than a script text line.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

void DrawTextLine(Engine& e, std::string_view line);

}  // namespace velq
