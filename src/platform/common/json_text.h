// JSON text for what the program writes for other programs to read (the
// explorer's report, an exported site's game list, the web page's menu).
#pragma once

#include <string>
#include <string_view>

namespace velq {

// `utf8` as a quoted JSON string: quotes and backslashes escaped, control
// characters as \u00XX, every other byte as it is.
std::string JsonString(std::string_view utf8);

}  // namespace velq
