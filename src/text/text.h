// Text display operations other subsystems call.
#pragma once

#include <string_view>

namespace velq {

struct Engine;

// Displays one text line (Shift-JIS, already expanded). Writes the `text`
// transcript line, draws the line and performs its controls and waits.
void DisplayText(Engine& e, std::string_view line);

}  // namespace velq
