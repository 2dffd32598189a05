#include "core/fatal.h"

#include <string>

#include "core/engine.h"
#include "core/script_lines.h"
#include "platform/encoding.h"
#include "sound/sound.h"

namespace velq {

namespace {

// "<file>:<line>: <title>: <message>" in UTF-8, the way compilers name a
// place, so that a terminal or an editor can take the author there; with
// no statement running (loading the script) there is no place to name.
std::string FatalDiagnostic(const Engine& e, std::string_view title_message) {
  std::string line;
  const ScriptImage& image = e.core.script;
  if (image.statement_pos != kNoStatement) {
    const ScriptLocation where = LocateInScript(image, image.statement_pos);
    if (!where.file.empty()) line = where.file + ":" + std::to_string(where.line) + ": ";
  }
  return line + Utf8FromSjis(title_message);
}

}  // namespace

void FatalError(Engine& e, std::string_view title, std::string_view message) {
  std::string line(title);
  line += ": ";
  line += message;
  // Standard error first: it is there while the box waits for the player.
  e.platform.ReportFatal(FatalDiagnostic(e, line));
  e.platform.MessageBoxOk(title, message);
  e.platform.Trace("fatal", line);
  e.sound.cd_fade_time_ms = 0;
  StopEverySound(e);
  DestroyMainWindow(e, ExitReason::kFatal);
}

void DestroyMainWindow(Engine&, ExitReason reason) {
  throw EngineExit{reason};
}

namespace {

std::string ReplaceFirst(std::string_view format, std::string_view marker, std::string_view arg) {
  std::string out(format);
  size_t at = out.find(marker);
  if (at != std::string::npos) out.replace(at, marker.size(), arg);
  return out;
}

}  // namespace

std::string FormatMessage(std::string_view format, std::string_view arg) {
  return ReplaceFirst(format, "%s", arg);
}

std::string FormatMessage(std::string_view format, long long arg) {
  return ReplaceFirst(format, "%d", std::to_string(arg));
}

}  // namespace velq
