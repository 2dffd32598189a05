// The single-instance lock and the private temporary directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/instance_lock.h"
#include "platform/files/user_dirs.h"
#include "platform/temp_dir.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// lstat reports on the entry itself, so a symbolic link put in place of a folder shows its own
// mode, not its target's. The mask drops the file type bits and leaves a value that compares
// directly with 0700.
mode_t ModeOf(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Points the per-user runtime folder at a fresh folder for one test.
class RuntimeDirTest : public ::testing::Test {
 protected:
  RuntimeDirTest() {
    // Copied before setenv below, because the pointer from getenv need not stay valid once the
    // variable changes.
    if (const char* old = getenv("XDG_RUNTIME_DIR")) old_ = old;
    chmod(root_.dir().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", root_.dir().c_str(), 1);
  }
  ~RuntimeDirTest() override {
    // An empty old_ means the variable was not set at all, which is put back by unsetting it, not
    // by an empty string. This body runs before root_ is destroyed.
    if (old_)
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  test::TempGame root_;
  std::optional<std::string> old_;
};

TEST_F(RuntimeDirTest, ASecondLockFailsWhileTheFirstIsHeld) {
  auto dir = UserRuntimeDir();
  ASSERT_TRUE(dir);
  auto first = InstanceLock::Acquire(*dir);
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceLock::Acquire(*dir));
  first.reset();
  EXPECT_TRUE(InstanceLock::Acquire(*dir));
  // Both locks are released by now, the second at the end of the statement above, and the lock
  // file still stays on disk.
  EXPECT_TRUE(fs::exists(fs::path(*dir) / kInstanceLockName));
}

TEST_F(RuntimeDirTest, LockRefusesASymbolicLink) {
  auto dir = UserRuntimeDir();
  ASSERT_TRUE(dir);
  // The target does not exist. An open that followed the link and created the file would leave
  // "elsewhere" behind, which the last check looks for.
  fs::create_symlink(root_.dir() / "elsewhere", fs::path(*dir) / kInstanceLockName);
  EXPECT_FALSE(InstanceLock::Acquire(*dir));
  EXPECT_FALSE(fs::exists(root_.dir() / "elsewhere"));
}

TEST_F(RuntimeDirTest, TempDirectoryIsPrivateAndEndsInTempVelq) {
  auto temp = CreateTempDirectory();
  ASSERT_TRUE(temp);
  EXPECT_TRUE(temp->ends_with("/temp/Velq/")) << *temp;
  // With a start position of 0, rfind can match only at the very beginning, so this tests for a
  // prefix.
  EXPECT_EQ(temp->rfind(root_.dir().string(), 0), 0u) << *temp;
  const fs::path velq = fs::path(*temp).parent_path();  // without the trailing '/'
  EXPECT_EQ(ModeOf(velq), 0700u);
  EXPECT_EQ(ModeOf(velq.parent_path()), 0700u);
  EXPECT_EQ(CreateTempDirectory(), temp);  // already there: no failure

  // Not empty: stays. Empty: removed, with temp/ above it kept.
  root_.WriteBytes(fs::relative(velq / "Velqtmp.wav", root_.dir()).string(), "x");
  RemoveTempDirectory(*temp);
  EXPECT_TRUE(fs::exists(velq));
  fs::remove(velq / "Velqtmp.wav");
  RemoveTempDirectory(*temp);
  EXPECT_FALSE(fs::exists(velq));
  EXPECT_TRUE(fs::exists(velq.parent_path()));
}

TEST_F(RuntimeDirTest, LooseOwnFoldersAreTightened) {
  fs::create_directory(root_.dir() / "velquorin");
  // A separate chmod, since the mode given when a folder is created is cut down by the umask.
  chmod((root_.dir() / "velquorin").c_str(), 0777);
  ASSERT_TRUE(UserRuntimeDir());
  EXPECT_EQ(ModeOf(root_.dir() / "velquorin"), 0700u);
}

TEST_F(RuntimeDirTest, ASymbolicLinkOnTheWayIsRefused) {
  fs::create_directories(root_.dir() / "target");
  fs::create_directory(root_.dir() / "velquorin");
  // The link takes the place of the temp folder, so creating Velq through it would show up in
  // target.
  fs::create_directory_symlink(root_.dir() / "target", root_.dir() / "velquorin" / "temp");
  EXPECT_FALSE(CreateTempDirectory());
  EXPECT_FALSE(fs::exists(root_.dir() / "target" / "Velq"));
  EXPECT_FALSE(MakePrivateSubdir(root_.dir().string(), "../x"));
}

TEST_F(RuntimeDirTest, PerProcessTempDirectoriesAreRemovedWholeWhenEmpty) {
  auto temp = CreateTempDirectory(true);
  ASSERT_TRUE(temp);
  EXPECT_TRUE(temp->ends_with("/run-" + std::to_string(getpid()) + "/temp/Velq/")) << *temp;
  RemoveTempDirectory(*temp);
  // The path ends in '/', so the first parent_path only drops that; the next two climb from Velq
  // to temp and on to the run folder.
  const fs::path run_dir = fs::path(*temp).parent_path().parent_path().parent_path();
  EXPECT_EQ(run_dir.filename(), "run-" + std::to_string(getpid()));
  EXPECT_FALSE(fs::exists(run_dir));
  EXPECT_TRUE(fs::exists(root_.dir() / "velquorin"));
}

// A pid that belonged to a process that has ended.
pid_t DeadPid() {
  // The child leaves through _exit, so it runs no exit handlers and flushes no copied output
  // buffers. Waiting for it matters as well: until it is reaped, its pid still belongs to a zombie
  // process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(RuntimeDirTest, StartRemovesTheRunFoldersOfEndedProcessesOnly) {
  auto base = UserRuntimeDir();
  ASSERT_TRUE(base);
  const fs::path dir(*base);
  test::TempGame outside;
  outside.WriteBytes("keep.txt", "kept");
  const std::string dead = "run-" + std::to_string(DeadPid());
  fs::create_directories(dir / dead / "temp/Velq/sub");
  root_.WriteBytes(fs::relative(dir / dead / "temp/Velq/Velqtmp.wav", root_.dir()).string(), "x");
  fs::create_directory_symlink(outside.dir(), dir / dead / "temp/Velq/link");
  // The parent process is running and has a pid different from this process, whose own run folder
  // is made by the call below.
  const std::string alive = "run-" + std::to_string(getppid());
  fs::create_directories(dir / alive);
  fs::create_directory_symlink(outside.dir(), dir / ("run-" + std::to_string(DeadPid())));
  fs::create_directories(dir / "run-x1");
  ASSERT_TRUE(CreateTempDirectory(true));
  // symlink_status does not follow links, so even a dangling link left under this name would count
  // as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / dead)));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / "run-x1"));
  EXPECT_EQ(outside.ReadBytes("keep.txt"), "kept");  // the links were not followed
  int links = 0;
  for (const auto& entry : fs::directory_iterator(dir)) links += fs::is_symlink(entry.symlink_status());
  // Only direct entries are counted. The one link is the run folder name with a dead pid that is
  // itself a link: it is left in place.
  EXPECT_EQ(links, 1);
}

}  // namespace
}  // namespace velq
