// One condition of `if` and `notif`, for the commands and for the script
// checker, which reads conditions without acting on them.
#pragma once

#include "core/readers.h"

namespace velq {

struct Engine;

// Reads one condition at the read position (`fchk string`, or number,
// operator, number) and returns whether it holds. Fatal on a malformed
// condition, and on `fchk` while the run mode is the define block.
bool EvaluateCondition(Engine& e);
// Its non-throwing form, as the readers' Try forms: false with the error
// in `*failure` where EvaluateCondition would end the run.
bool TryEvaluateCondition(Engine& e, bool* holds, ReadFailure* failure);

}  // namespace velq
