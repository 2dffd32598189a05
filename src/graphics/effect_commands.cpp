// The effect parameter of picture commands, and the define-block commands
// that set up the effect numbers.
#include "core/commands.h"
#include "core/fatal.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"

namespace velq {

void RunEffectParameter(Engine& e) {
  const int32_t number = ReadNumber(e);
  PrepareTextWindowForPicture(e);
  auto& g = e.graphics;
  if (TakeOptionalComma(e)) {
    const int32_t duration_ms = ReadNumber(e);
    std::string mask;
    if (TakeOptionalComma(e)) mask = ReadStringValue(e);
    if (number == 1) e.platform.CountWork(1);  // as below
    ComposeScreen(e, g.dirty);
    const PixelRect area = g.dirty;
    RunEffect(e, number, duration_ms, mask, &area);
    return;
  }
  if (number == 0) return;
  // Numbers past the table's 50 entries were never defined by `effect`.
  if (number < 0 || number >= kEffectCount) FatalError(e, Sjis(kErrorTitle), Sjis("未定義のエフェクトを使いました"));
  const EffectEntry entry = g.effect_table[number];
  // A picture command with the instant effect composes and shows without
  // waiting, so a loop of them counts time; see Platform::CountWork.
  if (entry.builtin == 1) e.platform.CountWork(1);
  ComposeScreen(e, g.dirty);
  const PixelRect area = g.dirty;
  RunEffect(e, entry.builtin, entry.duration_ms, entry.mask, &area);
}

void cmd_effect(Engine& e) {
  const int32_t number = ReadNumber(e);
  if (number < 2 || number > 49)
    FatalError(e, Sjis("パラメータエラー"), Sjis("effect命令の第一パラメータは2～49です。"));
  ExpectComma(e);
  EffectEntry entry;
  entry.builtin = ReadNumber(e);
  if (entry.builtin != 1) {
    ExpectComma(e);
    entry.duration_ms = ReadNumber(e);
    if (entry.builtin == 15 || entry.builtin == 18) {
      ExpectComma(e);
      entry.mask = ReadStringValue(e);
    }
  }
  e.graphics.effect_table[number] = entry;
}

void cmd_effectblank(Engine& e) {
  e.graphics.effect_blank_ms = ReadNumber(e);
}

}  // namespace velq
