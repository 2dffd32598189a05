// The modal dialogs over the main window: message boxes and the input
// dialog. They run to their answer with gtk_dialog_run, which pumps the
// main loop itself, so the window keeps painting while the player reads;
// the window timers, which only the loop's own passes look at, catch up
// with one tick afterwards. A signal that ends the run closes whatever box
// is open without an answer, and the run ends right after.
#pragma once

#include <string>
#include <string_view>

#include "platform/desktop/desktop_loop.h"
#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;

namespace velq {

class DesktopDialogs {
 public:
  // Boxes over `owner` (while it is shown); watches for the end signals.
  DesktopDialogs(GtkWidget* owner, DesktopLoop& loop);
  ~DesktopDialogs() { StopWatching(); }
  DesktopDialogs(const DesktopDialogs&) = delete;
  DesktopDialogs& operator=(const DesktopDialogs&) = delete;

  void Ok(std::string_view caption, std::string_view text);
  // Closing the box without an answer counts as No.
  bool YesNo(std::string_view caption, std::string_view text);
  // Only a valid entry ends it (a refusal's box says why not).
  std::string Input(const InputDialogRequest& request, const InputCheck& check);
  // Stops watching for the end signals.
  void StopWatching();

 private:
  void WatchEndSignals();

  GtkWidget* owner_;
  DesktopLoop& loop_;
  unsigned end_signal_source_ = 0;  // GLib source watching the signal pipe
};

// Runs a modal message box over `owner` (none when it is not shown) to its
// answer: a GtkResponseType. `yes_no` gives はい and いいえ, else OK.
int RunBox(GtkWidget* owner, std::string_view caption, std::string_view text, bool yes_no);

}  // namespace velq
