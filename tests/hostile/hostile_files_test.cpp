// Game folders that make writing hard: read-only ones with damaged files
// or very long names, and folders holding what killed saves left (or
// look-alikes of it). The game's files must still be kept somewhere the
// player can reach, and nothing that is not ours is ever removed.
#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// A game folder nobody may write into for the lifetime of the object,
// root included where the file system has an immutable flag.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) immutable_ = SetImmutable(true);
  }
  ~ReadOnlyFolder() {
    if (immutable_) SetImmutable(false);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  // False when even so a file can be made there (root on a file system
  // without the flag): the test has nothing to show then.
  bool Holds() const {
    const fs::path probe = dir_ / ".probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
  }

 private:
  bool SetImmutable(bool on) {
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }

  fs::path dir_;
  bool immutable_ = false;
};

// Points $XDG_DATA_HOME at a fresh folder for the lifetime of the object.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    if (const char* old = getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", home_.dir().c_str(), 1);
  }
  ~ScopedDataHome() {
    if (old_)
      setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // The per-game folders under velquorin/.
  std::vector<fs::path> GameFolders() const {
    std::vector<fs::path> out;
    if (fs::is_directory(home_.dir() / "velquorin"))
      for (const auto& entry : fs::directory_iterator(home_.dir() / "velquorin")) out.push_back(entry.path());
    return out;
  }

 private:
  TempGame home_;
  std::optional<std::string> old_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A headless run of the game in `dir` whose input and output files live in
// `scratch`, so that `dir` may be read-only.
RunResult RunIn(const fs::path& dir, const TempGame& scratch, const std::string& input) {
  WriteFile(scratch.dir() / "input.txt", input);
  return RunProgram({"--headless", "--input", (scratch.dir() / "input.txt").string(), "--until", "20000", dir.string()},
                    scratch.dir());
}

// The save list's first slot and the confirmation's yes, as the menus lay
// them out by default.
const char kSaveSlot1[] = "100 click 300 160\n200 click 230 275\n";

// A folder name of 239 bytes or more made the per-game folder's name too
// long for the disk: every save failed with a box that said nothing more.
TEST(HostileFiles, AReadOnlyGameWithAVeryLongNameStillSaves) {
  ScopedDataHome data;
  TempGame parent, scratch;
  const fs::path game = parent.dir() / (std::string(230, 'n') + Utf8FromSjis(Sjis("ゲームの名前")) + "!");
  ASSERT_GT(game.filename().string().size(), 238u);
  fs::create_directory(game);
  WriteFile(game / "0.txt", Sjis("*define\ngame\n*start\nsystemcall save\nセーブしました\\\nend\n"));
  ReadOnlyFolder read_only(game);
  if (!read_only.Holds()) GTEST_SKIP() << "this file system lets root write into any folder";
  const RunResult r = RunIn(game, scratch, std::string(kSaveSlot1) + "1000 click 10 10\n");
  EXPECT_EQ(r.Lines("save"), std::vector<std::string>{"1"}) << r.transcript << r.errors;
  EXPECT_TRUE(r.Lines("box").empty()) << r.transcript;
  const std::vector<fs::path> folders = data.GameFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_LE(folders[0].filename().string().size(), 255u);
  EXPECT_TRUE(fs::exists(folders[0] / "save1.dat"));
}

// A read-only game that ships a damaged gloval.sav: the game's own copy
// goes to the per-game folder and is what the next run reads; the shipped
// file stays as it was.
TEST(HostileFiles, AReadOnlyGameShippingADamagedGlobalFileStillKeepsTheGlobals) {
  ScopedDataHome data;
  TempGame game, scratch;
  const std::string damaged(65537, '\x01');
  game.WriteBytes("gloval.sav", damaged);
  game.WriteScript("0.txt", "*define\nglobalon\ngame\n*start\n%300\nmov %300, 5\nend\n");
  ReadOnlyFolder read_only(game.dir());
  if (!read_only.Holds()) GTEST_SKIP() << "this file system lets root write into any folder";
  const RunResult first = RunIn(game.dir(), scratch, "");
  const RunResult second = RunIn(game.dir(), scratch, "");
  EXPECT_EQ(first.Lines("text"), std::vector<std::string>{"０"}) << first.errors;
  EXPECT_NE(first.errors.find("gloval.sav is not used"), std::string::npos) << first.errors;
  EXPECT_EQ(second.Lines("text"), std::vector<std::string>{"５"}) << second.errors;
  EXPECT_EQ(second.errors.find("gloval.sav"), std::string::npos) << second.errors;
  EXPECT_EQ(ReadFile(game.dir() / "gloval.sav"), damaged);
}

// What saves killed while writing left is removed at the next start; a
// look-alike that is a link, a folder or another name is left, and a link's
// target is never touched.
TEST(HostileFiles, OnlyTheTemporariesOfKilledSavesAreRemoved) {
  TempGame game, outside;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  outside.WriteBytes("precious.dat", "mine");
  const std::vector<std::string> left = {"save1.dat.a1B2c3", "gloval.sav.ZZZZZZ", "envdata.000000"};
  const std::vector<std::string> kept = {"save1.dat.a1B2c", "0.txt.abcdef", "save1.dat.a1B2c3.old"};
  for (const std::string& name : left) game.WriteBytes(name, "half a save");
  for (const std::string& name : kept) game.WriteBytes(name, "someone's");
  fs::create_symlink(outside.dir() / "precious.dat", game.dir() / "save2.dat.LINK00");
  fs::create_directory(game.dir() / "save3.dat.FOLDER");
  for (const auto& entry : fs::directory_iterator(game.dir()))
    if (!fs::is_symlink(entry.symlink_status())) fs::last_write_time(entry.path(), hour_ago);
  const RunResult r = RunHeadless(game);
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.errors;
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(game.dir() / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(game.ReadBytes(name), "someone's") << name;
  EXPECT_TRUE(fs::is_symlink(game.dir() / "save2.dat.LINK00"));
  EXPECT_TRUE(fs::is_directory(game.dir() / "save3.dat.FOLDER"));
  EXPECT_EQ(outside.ReadBytes("precious.dat"), "mine");
}

}  // namespace
}  // namespace velq::test
