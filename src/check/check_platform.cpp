/*
 * Sets up the silent platform and remembers the newest message box, each one replacing the last.
 */
#include "check/check_platform.h"

namespace velq {

CheckPlatform::CheckPlatform() : HeadlessPlatform(HeadlessOptions{"", std::nullopt, "", nullptr}, {}, glyphs) {}

void CheckPlatform::MessageBoxOk(std::string_view caption, std::string_view text) {
  title_.assign(caption);
  message_.assign(text);
}

}  // namespace velq
