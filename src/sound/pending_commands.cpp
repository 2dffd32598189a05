// Commands whose subsystem is not in this build yet. Each ends the run
// with a clear message naming the command; the subsystem's own files
// replace these lines as its commands are built.
#include "core/commands.h"
#include "core/pending_command.h"

namespace velq {

VELQ_PENDING_COMMAND(soundpressplgin)
VELQ_PENDING_COMMAND(cdfadeout)
VELQ_PENDING_COMMAND(lookbackvoice)
VELQ_PENDING_COMMAND(clickvoice)
VELQ_PENDING_COMMAND(selectvoice)
VELQ_PENDING_COMMAND(menuselectvoice)
VELQ_PENDING_COMMAND(mp3)
VELQ_PENDING_COMMAND(mp3loop)
VELQ_PENDING_COMMAND(play)
VELQ_PENDING_COMMAND(playonce)
VELQ_PENDING_COMMAND(stop)
VELQ_PENDING_COMMAND(wave)
VELQ_PENDING_COMMAND(wavestop)
VELQ_PENDING_COMMAND(playstop)
VELQ_PENDING_COMMAND(waveloop)

}  // namespace velq
