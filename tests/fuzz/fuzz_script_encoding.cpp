// The choice between a Shift-JIS and a UTF-8 script file, and the strict
// conversion of a UTF-8 one: any bytes at all, with the promises the
// loader relies on checked (the result is never longer than the input,
// and a failure points inside it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!velq::IsUtf8Script(bytes)) return 0;
  velq::Cp932Failure failure;
  const auto sjis = velq::Cp932FromUtf8(bytes, &failure);
  if (sjis && sjis->size() > size) std::abort();
  if (!sjis && failure.offset > size) std::abort();
  return 0;
}
