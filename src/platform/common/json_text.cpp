/*
 * Builds a quoted JSON string in one pass over the bytes.
 */
#include "platform/common/json_text.h"

#include <cstdio>

namespace velq {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  // Unsigned, or UTF-8 bytes from 0x80 could compare below 0x20 and be escaped.
  for (const unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace velq
