// The modal boxes the engine shows over the window: a part of the seam of
// its own, which Platform offers. Texts are Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "platform/input_dialog.h"

namespace velq {

class Dialogs {
 public:
  virtual void MessageBoxOk(std::string_view caption, std::string_view text) = 0;
  // A box about a place in the script (a fatal error, a script that could
  // not be loaded again): the message, and under it the place, "0.txt
  // 18行目" (`place` may be empty). Shown as an ordinary box whose text
  // holds both; a transcript keeps the message alone.
  virtual void MessageBoxAt(std::string_view caption, std::string_view text, std::string_view place) {
    if (place.empty()) return MessageBoxOk(caption, text);
    std::string both(text);
    both += "\n\n";
    both += place;
    MessageBoxOk(caption, both);
  }
  virtual bool MessageBoxYesNo(std::string_view caption, std::string_view text) = 0;
  // The modal input dialog: the prompt, one edit field and the confirm
  // button, no close box. An entry `check` refuses (or one with characters
  // Shift-JIS cannot hold) is explained in a message box over the dialog,
  // which stays open; the accepted entry (Shift-JIS) is returned. Headless:
  // the `type` entries answer in turn, each waited for on the virtual clock;
  // with none left in the input the run ends (ExitReason::kNoInput).
  virtual std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) = 0;

 protected:
  // Owned as a part of a Platform, never on its own.
  ~Dialogs() = default;
};

}  // namespace velq
