// What the engine hands the platform for an input dialog, and the rules it
// gives for an entry. The conversion both backends run on an entry is in
// platform/common/entry_check.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velq {

// The dialog's own fixed layout, in dialog units of its font: the whole
// box, the edit field, the button and the prompt line.
struct DialogUnitRect {
  int x = 0, y = 0, width = 0, height = 0;
};
inline constexpr DialogUnitRect kInputDialogBox{0, 0, 227, 53};
inline constexpr DialogUnitRect kInputDialogEdit{7, 26, 153, 17};
inline constexpr DialogUnitRect kInputDialogButton{180, 25, 40, 20};
inline constexpr DialogUnitRect kInputDialogPrompt{7, 7, 213, 13};
// The gap, in points, kept right of the button when the script sizes the box.
inline constexpr int kInputDialogMarginPt = 20;

struct InputDialogRequest {
  std::string caption;  // Shift-JIS
  std::string prompt;   // Shift-JIS
  // The script's own sizes, in points, when it gave them.
  bool has_layout = false;
  int dialog_width_pt = 0, dialog_height_pt = 0;
  int edit_width_pt = 0, edit_height_pt = 0;
};

// A message box that refuses an entry; the dialog stays open after it.
struct InputRefusal {
  std::string caption;  // Shift-JIS
  std::string text;     // Shift-JIS
};

// The engine's rules for an entry (Shift-JIS): a refusal, or nothing when
// the entry is accepted.
using InputCheck = std::function<std::optional<InputRefusal>(std::string_view entry)>;

}  // namespace velq
