// The player's screenshots (F12): the window picture as a PNG file in the
// user's pictures folder, written by whichever backend runs.
#pragma once

#include <optional>
#include <string>

namespace velq {

struct WindowPicture;

// The folder screenshots go into, created when missing: Velquorin/ inside
// $XDG_PICTURES_DIR, else inside the folder `xdg-user-dir PICTURES` names,
// else ~/Pictures/Velquorin. Nothing, with `error` said for a person, when
// it cannot be made.
std::optional<std::string> ScreenshotFolder(std::string* error);

// Writes `picture` into a new file there, named for the local date and time
// ("Velquorin 2024-05-01 12.00.00.png"; " (2)" and so on when one of that
// name exists). The file's path (UTF-8), or nothing with `error` said.
std::optional<std::string> SaveScreenshot(const WindowPicture& picture, std::string* error);

}  // namespace velq
