// mousecursor: a cursor file of the game's over the picture, or the
// standard arrow again with `off`.
#include "core/commands.h"
#include "core/fatal.h"
#include "graphics/command_support.h"
#include "graphics/plugins.h"

namespace velq {
namespace {

void UseStandardArrow(Engine& e, std::string_view name) {
  e.platform.SetCursor(name, nullptr);
  e.graphics.custom_cursor = false;
}

// A file that is there but is no cursor we can read gives the standard
// arrow: the game plays on, and standard error says why.
void LoadCursor(Engine& e, std::string_view script_name, const std::string& path) {
  const std::optional<CursorImages> images = LoadCursorFile(path, script_name);
  if (!images) {
    UseStandardArrow(e, script_name);
    return;
  }
  e.platform.SetCursor(script_name, &*images);
  e.graphics.custom_cursor = true;
}

}  // namespace

void cmd_mousecursor(Engine& e) {
  SkipBlanks(e);
  if (ByteAtPos(e) == 'o') {
    ReadBuffer word;
    if (ReadToken(e, word) != "off")
      FatalError(e, Sjis(kErrorTitle), Sjis("mousecursorのパラメータは、offかファイル名です。"));
    UseStandardArrow(e, "off");
    return;
  }
  const std::string name = ReadStringValue(e);
  if (const std::optional<std::string> path = ResolvePath(name)) {
    LoadCursor(e, name, *path);
    return;
  }
  std::string extracted = name;
  if (!FetchFromArchive(e, &extracted)) FatalError(e, Sjis(kErrorTitle), Sjis("カーソルファイルが見つかりません。"));
  LoadCursor(e, name, extracted);
  DeleteExtract(e, extracted);
}

}  // namespace velq
