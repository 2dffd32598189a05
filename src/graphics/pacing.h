// Keeping time inside the graphics waits without spinning: every pause
// blocks on the message queue with a deadline, handling what arrives.
#pragma once

#include <cstdint>

namespace velq {

struct Engine;

// Handles messages as they arrive until the clock reaches `deadline_ms`.
void PauseUntil(Engine& e, uint32_t deadline_ms);
// The same for a length of time; nothing for zero or less.
void PauseFor(Engine& e, int32_t ms);
// The end of one step of a stepped transition begun at `start_ms`: one
// message is handled, then the rest of the step time `step_ms` is waited.
void EndStep(Engine& e, uint32_t start_ms, int32_t step_ms);

}  // namespace velq
