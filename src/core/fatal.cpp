#include "core/fatal.h"

#include <string>

#include "core/engine.h"
#include "core/fatal_glosses.h"
#include "core/script_lines.h"
#include "platform/encoding.h"
#include "sound/sound.h"

namespace velq {

namespace {

// The file and line of the statement running; none (an empty file) while
// no statement runs (loading the script).
ScriptLocation FatalPlace(const Engine& e) {
  const ScriptImage& image = e.core.script;
  if (image.statement_pos == kNoStatement) return {};
  return LocateInScript(image, image.statement_pos);
}

// "<file>:<line>: <title>: <message> (<gloss>)" in UTF-8, the way compilers
// name a place, so that a terminal or an editor can take the author there,
// and in English for an author who reads no Japanese.
std::string FatalDiagnostic(const ScriptLocation& where, std::string_view title, std::string_view message) {
  std::string line;
  if (!where.file.empty()) line = where.file + ":" + std::to_string(where.line) + ": ";
  line += Utf8FromSjis(title);
  line += ": ";
  line += Utf8FromSjis(message);
  const std::string gloss = GlossFatal(title, message);
  if (!gloss.empty()) line += " (" + gloss + ")";
  return line;
}

// "0.txt 18行目" (Shift-JIS) for the box, under the message: a desktop
// launcher shows no standard error.
std::string BoxPlace(const ScriptLocation& where) {
  if (where.file.empty()) return {};
  return Sjis(where.file) + " " + FormatMessage(Sjis("%d行目"), static_cast<long long>(where.line));
}

}  // namespace

void FatalError(Engine& e, std::string_view title, std::string_view message) {
  std::string line(title);
  line += ": ";
  line += message;
  const ScriptLocation where = FatalPlace(e);
  // Standard error first: it is there while the box waits for the player.
  e.platform.ReportFatal(FatalDiagnostic(where, title, message));
  e.platform.MessageBoxAt(title, message, BoxPlace(where));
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
