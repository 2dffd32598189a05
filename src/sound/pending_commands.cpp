// Commands whose subsystem is not in this build yet. Each ends the run
// with a clear message naming the command; the subsystem's own files
// replace these lines as its commands are built.
#include "core/commands.h"
#include "core/pending_command.h"

namespace velq {

VELQ_PENDING_COMMAND(avi)

}  // namespace velq
