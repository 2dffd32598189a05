/*
 * Turns typed UTF-8 into CP932 and passes the result to the caller's check, giving back either a
 * refusal or the stored entry. The build picks one of two converters, a table or iconv; with both,
 * a conversion error discards the whole text, so the check never sees part of an entry.
 */
#include "platform/common/entry_check.h"

#include <cerrno>

#include "platform/encoding.h"

#if VELQ_CP932_TABLE
#include "platform/common/cp932_table.h"
#else
#include <iconv.h>
#endif

namespace velq {

#if VELQ_CP932_TABLE
std::optional<std::string> SjisExactly(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  if (Cp932TableConverter("CP932", "UTF-8").ConvertUntilError(utf8, &at, &out) != 0) return std::nullopt;
  return out;
}
#else
std::optional<std::string> SjisExactly(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  char* src = const_cast<char*>(utf8.data());
  size_t src_left = utf8.size();
  char buffer[256];
  bool ok = true;
  while (src_left > 0 && ok) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    // E2BIG only means the 256-byte buffer is full: its bytes are already appended, and the next
    // round goes on from where src stopped.
    ok = r != static_cast<size_t>(-1) || errno == E2BIG;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}
#endif

std::optional<InputRefusal> ConvertAndCheckEntry(std::string_view utf8, const InputDialogRequest& request,
                                                 const InputCheck& check, std::string* sjis) {
  std::optional<std::string> converted = SjisExactly(utf8);
  if (!converted) return InputRefusal{request.caption, Sjis("入力できない文字が含まれています。")};
  if (std::optional<InputRefusal> refusal = check(*converted)) return refusal;
  *sjis = std::move(*converted);
  return std::nullopt;
}

}  // namespace velq
