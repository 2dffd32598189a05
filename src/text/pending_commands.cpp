// Commands whose subsystem is not in this build yet. Each ends the run
// with a clear message naming the command; the subsystem's own files
// replace these lines as its commands are built.
#include "core/commands.h"
#include "core/pending_command.h"

namespace velq {

VELQ_PENDING_COMMAND(mesbox)
VELQ_PENDING_COMMAND(lookbackbutton)
VELQ_PENDING_COMMAND(lookbackcolor)
VELQ_PENDING_COMMAND(savename)
VELQ_PENDING_COMMAND(killmenu)
VELQ_PENDING_COMMAND(menuselectcolor)
VELQ_PENDING_COMMAND(rlookback)
VELQ_PENDING_COMMAND(roff)
VELQ_PENDING_COMMAND(rmenu)
VELQ_PENDING_COMMAND(menusetwindow)
VELQ_PENDING_COMMAND(trap)
VELQ_PENDING_COMMAND(rmode)
VELQ_PENDING_COMMAND(systemcall)
VELQ_PENDING_COMMAND(menu_full)
VELQ_PENDING_COMMAND(menu_click_page)
VELQ_PENDING_COMMAND(menu_click_def)
VELQ_PENDING_COMMAND(menu_window)
VELQ_PENDING_COMMAND(lookbackflush)

}  // namespace velq
