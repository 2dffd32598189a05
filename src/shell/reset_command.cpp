/*
 * Lets a script restart the play by calling Reset.
 */
#include "core/commands.h"
#include "shell/shell.h"

namespace velq {

void cmd_reset(Engine& e) {
  Reset(e);
}

}  // namespace velq
