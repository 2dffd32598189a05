#include "core/engine.h"
#include "text/text.h"

namespace velq {

void DisplayText(Engine& e, std::string_view line) { e.platform.Trace("text", line); }

}  // namespace velq
