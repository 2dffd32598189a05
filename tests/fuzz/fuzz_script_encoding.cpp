// The choice between a Shift-JIS and a UTF-8 script file, and the strict
// conversion of a UTF-8 one: any bytes at all, with the promises the
// loader relies on checked (the result is never longer than the input and
// has its lines, so positions map back to the file's lines; a failure and
// a line kept as it is point inside it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!velq::IsUtf8Script(bytes)) return 0;
  velq::Cp932Failure failure;
  const auto whole = velq::Cp932FromUtf8(bytes, &failure);
  if (whole && whole->size() > size) std::abort();
  if (!whole && failure.offset > size) std::abort();

  std::optional<velq::ForeignLine> foreign;
  const auto sjis = velq::Cp932FromUtf8Script(bytes, &failure, &foreign);
  if (!sjis) {
    if (failure.offset > size) std::abort();
    return 0;
  }
  if (sjis->size() > size) std::abort();
  if (std::count(sjis->begin(), sjis->end(), '\n') != std::count(bytes.begin(), bytes.end(), '\n')) std::abort();
  // A file that converts whole has no line kept as it is.
  if (whole && (foreign || *whole != *sjis)) std::abort();
  if (foreign) {
    if (foreign->file_offset > size || foreign->text_offset > sjis->size()) std::abort();
    // The line kept is in the text byte for byte.
    const size_t end = std::min(bytes.find('\n', foreign->file_offset), bytes.size());
    const std::string_view line = bytes.substr(foreign->file_offset, end - foreign->file_offset);
    if (sjis->compare(foreign->text_offset, line.size(), line) != 0) std::abort();
  }
  return 0;
}
