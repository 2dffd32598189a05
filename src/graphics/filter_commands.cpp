// Colour filters and the define-block settings of the picture layers:
// monocro, nega, humanz, underline, transmode, bgalia.
#include "core/commands.h"
#include "core/fatal.h"
#include "graphics/command_support.h"
#include "graphics/graphics.h"

namespace velq {

void cmd_monocro(Engine& e) {
  auto& p = e.graphics.pictures;
  const auto syntax_error = [&e] {
    FatalError(e, Sjis(kSyntaxErrorTitle),
               Sjis("monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。"));
  };
  const char c = ByteAtPos(e);
  if ((c | 0x20) == 'o') {
    ReadBuffer word;
    if (ReadToken(e, word) != "off") syntax_error();
    p.monochrome = 0;
  } else {
    if (c != '#') syntax_error();
    const uint32_t rgb = ReadColorAtPos(e);
    p.mono_red = (rgb >> 16) & 0xFF, p.mono_green = (rgb >> 8) & 0xFF, p.mono_blue = rgb & 0xFF;
    p.monochrome = 1;
  }
  AddDirty(e, kScreenRect);
}

void cmd_nega(Engine& e) {
  e.graphics.pictures.nega = ReadNumber(e);
  AddDirty(e, kScreenRect);
}

void cmd_humanz(Engine& e) {
  const int32_t z = ReadNumber(e);
  if (z < 0 || z > 255) FatalError(e, Sjis(kErrorTitle), Sjis("humanz指定が範囲外です。"));
  e.graphics.pictures.humanz = z;
}

void cmd_underline(Engine& e) {
  e.graphics.standing_baseline_y = ReadNumber(e);
}

void cmd_transmode(Engine& e) {
  ReadBuffer word;
  const std::string_view mode = ReadToken(e, word);
  auto& g = e.graphics;
  if (mode == "leftup") {
    g.transparency_default = TransparencyMode::kLeftUp;
  } else if (mode == "copy") {
    g.transparency_default = TransparencyMode::kCopy;
  } else if (mode == "alpha") {
    g.transparency_default = TransparencyMode::kAlpha;
  } else {
    // Reported like a command the table does not know.
    FatalError(e, Sjis(kSyntaxErrorTitle), FormatMessage(Sjis("不正な命令\"%s\"です。"), "transmode"));
  }
}

// Held like picture positions, so composition can add offset and size;
// -1 (no offset) stays -1.
void cmd_bgalia(Engine& e) {
  auto& p = e.graphics.pictures;
  p.bg_offset_x = ClampPosition(ReadNumber(e));
  ExpectComma(e);
  p.bg_offset_y = ClampPosition(ReadNumber(e));
  ExpectComma(e);
  p.bg_offset_width = ClampPosition(ReadNumber(e));
  ExpectComma(e);
  p.bg_offset_height = ClampPosition(ReadNumber(e));
}

}  // namespace velq
