// Dialog pieces the desktop backend's files share.
#pragma once

#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace velq {

// Runs a modal message box over `owner` (none when it is not shown) to its
// answer: a GtkResponseType. `yes_no` gives はい and いいえ, else OK.
int RunBox(GtkWidget* owner, std::string_view caption, std::string_view text, bool yes_no);

}  // namespace velq
