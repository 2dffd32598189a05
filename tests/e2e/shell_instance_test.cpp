// Start-up of the windowed program: the single-instance lock.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/instance_lock.h"
#include "platform/files/user_dirs.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string errors;
};

// Runs the windowed program (no --headless) with no display to open, so
// that it reports on standard error instead of in a box.
Outcome RunWindowed(const test::TempGame& game, const fs::path& runtime_dir) {
  const fs::path err_file = game.dir() / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(126);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execl(VELQ_BINARY, VELQ_BINARY, game.dir().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome out;
  out.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
  std::ifstream in(err_file);
  std::ostringstream s;
  s << in.rdbuf();
  out.errors = s.str();
  return out;
}

TEST(SingleInstance, ASecondCopyIsRefusedAndEndsWithZero) {
  test::TempGame game, runtime;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  fs::permissions(runtime.dir(), fs::perms::owner_all);
  const char* old = getenv("XDG_RUNTIME_DIR");
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.dir().c_str(), 1);
  auto dir = UserRuntimeDir();
  if (old)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(dir);
  {
    auto held = InstanceLock::Acquire(*dir);
    ASSERT_TRUE(held);
    Outcome second = RunWindowed(game, runtime.dir());
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.errors.find("同時に二つ実行しないでください"), std::string::npos) << second.errors;
  }
  // Once the first copy is gone the lock is free: this copy goes on to
  // look for a display, finds none and says so.
  Outcome alone = RunWindowed(game, runtime.dir());
  EXPECT_EQ(alone.errors.find("同時に二つ"), std::string::npos) << alone.errors;
  EXPECT_NE(alone.errors.find("no display"), std::string::npos) << alone.errors;
}

}  // namespace
}  // namespace velq
