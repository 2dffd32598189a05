// Blocking helpers shared by the text subsystem's waits: they wait on the
// queue until something arrives or a deadline passes, so an idle wait
// costs nothing.
#pragma once

#include <cstdint>

namespace velq {

struct Engine;

// Blocks until a message is pending or the clock reaches `deadline_ms`, then
// dispatches one pending message. True when one was dispatched.
bool PumpWithDeadline(Engine& e, uint32_t deadline_ms);

// The earlier of `limit_ms` and the time the next animated sprite or
// standing picture is due to change cell (never earlier than now + 1).
uint32_t NextAnimationDeadline(Engine& e, uint32_t limit_ms);

}  // namespace velq
