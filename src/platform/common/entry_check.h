// The one conversion of an input dialog's entry that both backends share:
// what the player typed (UTF-8) becomes the Shift-JIS entry the engine's
// rules then check, or the refusal the dialog shows over itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/input_dialog.h"

namespace velq {

// The entry as typed (UTF-8) in Shift-JIS, checked: a refusal when a
// character has no Shift-JIS form (it is refused, never dropped or
// replaced) or when `check` refuses it; otherwise nothing, with `*sjis`
// set to the converted entry.
std::optional<InputRefusal> ConvertAndCheckEntry(std::string_view utf8, const InputDialogRequest& request,
                                                 const InputCheck& check, std::string* sjis);

// UTF-8 to Shift-JIS without replacement: nothing when any character has
// no Shift-JIS form or the UTF-8 is malformed.
std::optional<std::string> SjisExactly(std::string_view utf8);

}  // namespace velq
