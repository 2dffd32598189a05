// The rules inputstr and inputnum hold an entry of the input dialog to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace velq {

struct Engine;

struct InputRules {
  bool number_mode = false;  // inputnum: digits, a leading minus allowed, empty allowed
  // inputstr: the longest entry in Shift-JIS bytes; below 1 only the 255
  // bytes the dialog hands over bound it (an entry could never fit, and
  // the dialog has no other way out).
  int32_t max_bytes = 0;
  bool full_width_only = false;  // every character two bytes
};

// The box that refuses `entry` (Shift-JIS; only its first 255 bytes count,
// as only they are read from the field), or nothing when it is accepted.
std::optional<InputRefusal> CheckInputEntry(const InputRules& rules, std::string_view entry);

// The number an accepted inputnum entry stands for: atoi's reading (empty
// or "-" give 0), held within 32 bits.
int32_t EntryValue(std::string_view entry);

// Runs the dialog to an accepted entry, cut to the 255 bytes that count.
std::string RunInput(Engine& e, const InputDialogRequest& request, const InputRules& rules);

}  // namespace velq
