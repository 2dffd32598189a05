// inputstr and inputnum: the player types a string or a number into the
// modal input dialog; the entry is checked before the dialog closes.
#include <algorithm>
#include <limits>

#include "core/commands.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/variables.h"
#include "text/input_entry.h"

namespace velq {
namespace {

// The layout the script may add after its fixed parameters: four sizes in
// points. Without it the dialog keeps its own.
void ReadLayout(Engine& e, InputDialogRequest* request) {
  request->has_layout = TakeOptionalComma(e);
  if (!request->has_layout) return;
  int* sizes[] = {&request->dialog_width_pt, &request->dialog_height_pt, &request->edit_width_pt,
                  &request->edit_height_pt};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    if (i > 0) ExpectComma(e);
    *sizes[i] = ReadNumber(e);
  }
}

InputRefusal Refuse(const char* caption, const char* text) {
  return InputRefusal{Sjis(caption), Sjis(text)};
}

}  // namespace

std::optional<InputRefusal> CheckInputEntry(const InputRules& rules, std::string_view entry) {
  entry = CutToBuffer(entry);
  if (rules.number_mode) {
    for (size_t i = 0; i < entry.size(); ++i)
      if (!IsDigit(entry[i]) && !(i == 0 && entry[i] == '-')) return Refuse("数値入力", "数値を入力してください。");
    return std::nullopt;
  }
  if (entry.empty()) return Refuse("文字列入力", "文字列を入力してください。");
  if (rules.max_bytes > 0 && entry.size() > static_cast<size_t>(rules.max_bytes))
    return Refuse("文字列入力", "文字列が長すぎます。");
  if (rules.full_width_only)
    for (size_t i = 0; i < entry.size(); i += 2)
      if (!IsSjisLead(static_cast<unsigned char>(entry[i])))
        return Refuse("文字列入力", "全て全角文字で入力してください。");
  return std::nullopt;
}

// Digits with an optional leading minus, as atoi reads them; an empty or
// lone "-" entry is 0 and a value beyond 32 bits is held at the limit.
int32_t EntryValue(std::string_view entry) {
  const bool negative = !entry.empty() && entry[0] == '-';
  int64_t value = 0;
  for (size_t i = negative ? 1 : 0; i < entry.size() && IsDigit(entry[i]); ++i)
    value = std::min<int64_t>(value * 10 + (entry[i] - '0'), int64_t{1} << 32);
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string RunInput(Engine& e, const InputDialogRequest& request, const InputRules& rules) {
  const std::string entry =
      e.platform.RunInputDialog(request, [&rules](std::string_view text) { return CheckInputEntry(rules, text); });
  return std::string(CutToBuffer(entry));
}

void cmd_inputstr(Engine& e) {
  const int32_t n = ReadVariableTarget(e, '$', "inputstrの第一引数は文字変数です。");
  InputDialogRequest request;
  InputRules rules;
  request.caption = Sjis("文字列入力");
  ExpectComma(e);
  request.prompt = ReadStringValue(e);
  ExpectComma(e);
  rules.max_bytes = ReadNumber(e);
  ExpectComma(e);
  rules.full_width_only = ReadNumber(e) != 0;
  ReadLayout(e, &request);
  SetStringVariable(e, n, RunInput(e, request, rules));
}

void cmd_inputnum(Engine& e) {
  const int32_t n = ReadVariableTarget(e, '%', "inputnumの第一引数は数字変数です。");
  InputDialogRequest request;
  InputRules rules;
  rules.number_mode = true;
  request.caption = Sjis("数値入力");
  ExpectComma(e);
  request.prompt = ReadStringValue(e);
  ReadLayout(e, &request);
  // Stored as typed: the variable limits apply only at the next clamp.
  e.core.vars.num[static_cast<size_t>(n)] = EntryValue(RunInput(e, request, rules));
}

}  // namespace velq
