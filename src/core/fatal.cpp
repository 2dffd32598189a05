#include "core/fatal.h"

#include <string>

#include "core/engine.h"
#include "core/pending_command.h"
#include "sound/sound.h"

namespace velq {

void FatalError(Engine& e, std::string_view title, std::string_view message) {
  e.platform.MessageBoxOk(title, message);
  std::string line(title);
  line += ": ";
  line += message;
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

void CommandNotAvailable(Engine& e, std::string_view name) {
  FatalError(e, Sjis("命令エラー"), FormatMessage(Sjis("%s命令はこのビルドではまだ使えません。"), name));
}

}  // namespace velq
