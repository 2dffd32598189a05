#include "core/engine.h"
#include "shell/shell.h"

namespace velq {

bool PumpOneMessage(Engine& e) {
  Message m;
  if (!e.platform.TakeMessage(&m)) return false;
  WindowProc(e, m);
  return true;
}

void WindowProc(Engine&, const Message&) {}

int EngineRun(Engine&) { return 0; }

void Reset(Engine&) {}

}  // namespace velq
