/*
 * Puts the save slot count back to 9.
 */
#include "persist/persist.h"

#include "core/engine.h"

namespace velq {

void ResetPersistAtEngineStart(Engine& e) {
  // Assigning through the base leaves PersistState's own fields untouched.
  PersistStartDefaults& settings = e.persist;
  settings = PersistStartDefaults{};
}

}  // namespace velq
