#include "platform/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace velq {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but these: the one place with state
// outside the Engine. Only lock-free atomics and a non-blocking write are
// touched from the handler.
volatile sig_atomic_t g_signal_received = 0;
volatile sig_atomic_t g_signal_taken = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;

extern "C" void OnEndSignal(int) {
  const int saved_errno = errno;
  g_signal_received = 1;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe already says it: the result does not matter.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void SetDisposition(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);
  // A second signal of the same kind before the engine has noticed the
  // first ends the process at once: an engine busy in a loop that never
  // waits cannot hold it up.
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART | SA_RESETHAND;
  for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallEndSignals() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  SetDisposition(OnEndSignal);
  g_installed = true;
}

bool EndSignalPending() {
  return g_signal_received && !g_signal_taken;
}

bool TakeEndSignal() {
  if (!g_signal_received || g_signal_taken) return false;
  g_signal_taken = 1;
  return true;
}

void StopRunOnEndSignal() {
  if (TakeEndSignal()) throw EngineExit{ExitReason::kSignal};
}

int EndSignalFd() {
  return g_pipe[0];
}

void DrainEndSignalFd() {
  char buffer[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void EndSignalsEndAtOnce() {
  g_signal_taken = 1;
  if (g_installed) SetDisposition(SIG_DFL);
}

}  // namespace velq
