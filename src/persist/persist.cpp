#include "persist/persist.h"

#include "core/engine.h"

namespace velq {

// Save files are not in this build: nothing is recorded yet.
void TakeSnapshot(Engine&) {}

}  // namespace velq
