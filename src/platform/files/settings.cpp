#include "platform/settings.h"

namespace velq {

std::string ReadRegistryString(std::string_view, std::string_view) { return {}; }
std::string ReadIniString(std::string_view, std::string_view, std::string_view) { return {}; }

}  // namespace velq
