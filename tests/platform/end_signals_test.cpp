// The signals that end the program: taken once, and once the end sequence
// has begun (or before the engine has noticed a first one) a further
// signal ends the process at once. Each case runs in a child process, so
// the test program's own signal handling stays as it was.
#include "platform/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velq {
namespace {

// Runs `body` in a child; its exit status, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST(EndSignals, AreTakenOnceAndWakeThePipe) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    EXPECT_EQ(InChild([signal] {
                InstallEndSignals();
                if (TakeEndSignal()) return 1;
                raise(signal);
                char byte = 0;
                if (read(EndSignalFd(), &byte, 1) != 1) return 2;
                if (!EndSignalPending() || !TakeEndSignal() || TakeEndSignal()) return 3;
                return 0;
              }),
              0)
        << strsignal(signal);
  }
}

TEST(EndSignals, ASecondSignalEndsTheProcessAtOnce) {
  // The same signal again before the engine took the first.
  EXPECT_EQ(InChild([] {
              InstallEndSignals();
              raise(SIGTERM);
              raise(SIGTERM);
              return 0;
            }),
            128 + SIGTERM);
  // Any of them once the end sequence has begun.
  EXPECT_EQ(InChild([] {
              InstallEndSignals();
              raise(SIGINT);
              if (!TakeEndSignal()) return 1;
              EndSignalsEndAtOnce();
              raise(SIGHUP);
              return 0;
            }),
            128 + SIGHUP);
}

}  // namespace
}  // namespace velq
