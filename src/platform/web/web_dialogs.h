// The engine's modal boxes in the browser: HTML dialogs over the player
// (page/dialogs.js). A box waits for its answer through Asyncify, so the
// engine's code that opens it runs on unchanged, as with the desktop's
// modal boxes; the page goes on drawing and the sound goes on meanwhile.
#pragma once

#include <string>
#include <string_view>

#include "platform/input_dialog.h"

namespace velq {

class WebDialogs {
 public:
  // Texts are Shift-JIS, as the engine gives them.
  void Ok(std::string_view caption, std::string_view text);
  bool YesNo(std::string_view caption, std::string_view text);
  // The input dialog: an entry the rules refuse (or one with characters
  // Shift-JIS cannot hold) is explained in a box and the dialog opens again
  // with what was typed; the accepted entry (Shift-JIS) is returned.
  std::string Input(const InputDialogRequest& request, const InputCheck& check);
  // A short line for the player that goes by itself (UTF-8).
  void Notice(std::string_view utf8);
};

}  // namespace velq
