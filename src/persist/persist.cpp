/*
 * Overwrites the slot count and leaves the other persistence state alone.
 */
#include "persist/persist.h"

#include "core/engine.h"

namespace velq {

void ResetPersistAtEngineStart(Engine& e) {
  e.persist.save_slot_count = 9;
}

}  // namespace velq
