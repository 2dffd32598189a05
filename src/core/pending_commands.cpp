// Commands whose subsystem is not in this build yet. Each ends the run
// with a clear message naming the command; the subsystem's own files
// replace these lines as its commands are built.
#include "core/commands.h"
#include "core/pending_command.h"

namespace velq {

VELQ_PENDING_COMMAND(definereset)
VELQ_PENDING_COMMAND(caption)
VELQ_PENDING_COMMAND(end)
VELQ_PENDING_COMMAND(mov)
VELQ_PENDING_COMMAND(rnd)
VELQ_PENDING_COMMAND(rnd2)
VELQ_PENDING_COMMAND(getreg)
VELQ_PENDING_COMMAND(getini)
VELQ_PENDING_COMMAND(add)
VELQ_PENDING_COMMAND(sub)
VELQ_PENDING_COMMAND(inc)
VELQ_PENDING_COMMAND(dec)
VELQ_PENDING_COMMAND(mul)
VELQ_PENDING_COMMAND(div)
VELQ_PENDING_COMMAND(mod)
VELQ_PENDING_COMMAND(goto)
VELQ_PENDING_COMMAND(skip)
VELQ_PENDING_COMMAND(gosub)
VELQ_PENDING_COMMAND(return)
VELQ_PENDING_COMMAND(len)
VELQ_PENDING_COMMAND(cmp)
VELQ_PENDING_COMMAND(notif)
VELQ_PENDING_COMMAND(if)
VELQ_PENDING_COMMAND(mode_ext)
VELQ_PENDING_COMMAND(intlimit)
VELQ_PENDING_COMMAND(versionstr)
VELQ_PENDING_COMMAND(stralias)
VELQ_PENDING_COMMAND(numalias)
VELQ_PENDING_COMMAND(game)

}  // namespace velq
