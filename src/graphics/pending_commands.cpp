// Commands whose subsystem is not in this build yet. Each ends the run
// with a clear message naming the command; the subsystem's own files
// replace these lines as its commands are built.
#include "core/commands.h"
#include "core/pending_command.h"

namespace velq {

VELQ_PENDING_COMMAND(mousecursor)
VELQ_PENDING_COMMAND(effectblank)
VELQ_PENDING_COMMAND(bgalia)
VELQ_PENDING_COMMAND(spi)
VELQ_PENDING_COMMAND(arc)
VELQ_PENDING_COMMAND(effect)
VELQ_PENDING_COMMAND(transmode)
VELQ_PENDING_COMMAND(humanz)
VELQ_PENDING_COMMAND(underline)
VELQ_PENDING_COMMAND(quakex)
VELQ_PENDING_COMMAND(quakey)
VELQ_PENDING_COMMAND(monocro)
VELQ_PENDING_COMMAND(nega)
VELQ_PENDING_COMMAND(bg)
VELQ_PENDING_COMMAND(ld)
VELQ_PENDING_COMMAND(btndef)
VELQ_PENDING_COMMAND(btn)
VELQ_PENDING_COMMAND(btnwait)
VELQ_PENDING_COMMAND(tal)
VELQ_PENDING_COMMAND(delay)
VELQ_PENDING_COMMAND(wait)
VELQ_PENDING_COMMAND(resettimer)
VELQ_PENDING_COMMAND(waittimer)
VELQ_PENDING_COMMAND(lsph)
VELQ_PENDING_COMMAND(lsp)
VELQ_PENDING_COMMAND(csp)
VELQ_PENDING_COMMAND(vsp)
VELQ_PENDING_COMMAND(msp)
VELQ_PENDING_COMMAND(cl)
VELQ_PENDING_COMMAND(print)

}  // namespace velq
