// A game folder the game cannot write into: its files go to a per-game
// folder under $XDG_DATA_HOME/velquorin/, and files not there yet are read
// from the game folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "persist/persist_files.h"
#include "persist/save_layout.h"
#include "persist_fixture.h"
#include "platform/save_folder.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// Points $XDG_DATA_HOME at a fresh folder for the lifetime of the object.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataHome {
 public:
  DataHome() {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) old_ = old, had_ = true;
    setenv("XDG_DATA_HOME", (home_.dir() / "share").c_str(), 1);
  }
  ~DataHome() {
    if (had_)
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  fs::path Root() const { return home_.dir() / "share" / "velquorin"; }

 private:
  TempGame home_;
  std::string old_;
  bool had_ = false;
};

TEST(WriteFolder, IsNamedFromTheWholeAbsolutePath) {
  EXPECT_EQ(WriteFolderName("/games/novel").rfind("novel-", 0), 0u);
  EXPECT_EQ(WriteFolderName("/games/novel"), WriteFolderName("/games/novel/"));
  EXPECT_NE(WriteFolderName("/games/novel"), WriteFolderName("/other/novel"));
  EXPECT_EQ(WriteFolderName("/").rfind("game-", 0), 0u);
}

// A name on disk holds 255 bytes. Names that fit are the ones players'
// folders already have; a longer game folder name is cut on a whole
// character, before the hash of the whole path.
TEST(WriteFolder, ItsNameFitsOnDiskAndNamesInUseStayAsTheyAre) {
  EXPECT_EQ(WriteFolderName("/games/novel"), "novel-d6d3fc7b7843170a");
  const std::string kana = "\xE3\x81\x82";  // あ, three bytes
  struct Case {
    const char* what;
    std::string base;  // the game folder's own name
    std::string kept;  // what is left of it in the folder's name
  } cases[] = {
      {"238 bytes: as it always was", std::string(238, 'a'), std::string(238, 'a')},
      {"239 bytes", std::string(239, 'a'), std::string(238, 'a')},
      {"300 bytes", std::string(300, 'b'), std::string(238, 'b')},
      {"three-byte characters cut whole", std::string(236, 'c') + kana + "d", std::string(236, 'c')},
      {"a character that ends at the limit stays", std::string(235, 'c') + kana + "d", std::string(235, 'c') + kana},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "/games/" + c.base;
    const std::string name = WriteFolderName(path);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(0, name.size() - 17), c.kept);
    EXPECT_EQ(name[name.size() - 17], '-');
    // The hash is the whole path's: two games cut to the same name differ.
    EXPECT_NE(name, WriteFolderName(path + "e"));
  }
}

TEST(WriteFolder, AGameFolderWithALongNameGetsOne) {
  DataHome data;
  TempGame parent;
  const fs::path game = parent.dir() / std::string(250, 'g');
  fs::create_directory(game);
  const std::string folder = PerGameFolder(game.string());
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::path(folder).parent_path().parent_path(), data.Root());
}

TEST(WriteFolder, AWritableGameFolderKeepsItsOwnFiles) {
  TempGame game;
  ScopedChdir in(game.dir());
  DataHome data;
  EXPECT_EQ(ChooseWriteFolder(), "");
  EXPECT_FALSE(fs::exists(data.Root()));
  EXPECT_EQ(std::distance(fs::directory_iterator(game.dir()), fs::directory_iterator()), 0);  // no probe left
}

TEST(WriteFolder, AnUnwritableFolderGetsAPrivatePerGameFolder) {
  DataHome data;
  // Not even root may create a file in a process's /proc folder.
  ScopedChdir in("/proc/self");
  const std::string folder = ChooseWriteFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs::path(folder).parent_path().parent_path(), data.Root());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Every save would fail with a box that cannot say why: standard error does.
TEST(WriteFolder, NoPerGameFolderIsSaidOnStandardError) {
  DataHome data;
  fs::create_directories(data.Root().parent_path());
  std::ofstream(data.Root()) << "a file where the folder goes";
  ScopedChdir in("/proc/self");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ChooseWriteFolder(), "");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no folder of its own could be made in " + data.Root().string() + "/; saving will fail"),
            std::string::npos)
      << errors;
}

TEST(WriteFolder, SavesGoThereAndSlotsMissingThereAreReadFromTheGame) {
  DataHome data;
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\n@\nend\n");
  ScopedChdir in(game.dir());
  const std::string folder = PerGameFolder(fs::current_path().string());
  ASSERT_FALSE(folder.empty());

  InProcessGame g("", 1000);
  g.Play();
  g.e().persist.write_folder = folder;
  game.WriteBytes("save2.dat", BuildSaveFile({}).bytes);
  ASSERT_TRUE(SaveGame(g.e(), 1));
  EXPECT_TRUE(fs::exists(fs::path(folder) / "save1.dat"));
  EXPECT_FALSE(fs::exists(game.dir() / "save1.dat"));
  EXPECT_TRUE(LoadGame(g.e(), 2));  // only in the game folder
  EXPECT_TRUE(LoadGame(g.e(), 1));
  // Slot 2 saved now (the page of slot 1) lands in the per-game folder and
  // wins from then on.
  ASSERT_TRUE(SaveGame(g.e(), 2));
  const auto own = ReadGameFile(folder, "save2.dat", kSaveFileLimit);
  ASSERT_TRUE(own);
  EXPECT_EQ(std::string(own->begin(), own->end()), ReadFile(fs::path(folder) / "save2.dat"));
  EXPECT_NE(ReadFile(fs::path(folder) / "save2.dat"), game.ReadBytes("save2.dat"));
  EXPECT_EQ(game.ReadBytes("save2.dat"), BuildSaveFile({}).bytes);
}

// A save killed while it wrote leaves its temporary beside the file; the
// next run removes those, and only those, in the folder it writes to.
TEST(WriteFolder, TemporariesThatKilledSavesLeftAreRemovedAndNothingElse) {
  TempGame folder;
  TempGame outside;
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto Old = [&](const std::string& name, const std::string& bytes = "x") {
    folder.WriteBytes(name, bytes);
    fs::last_write_time(folder.dir() / name, hour_ago);
  };
  const char* const left[] = {"save1.dat.AbC123",    "save20.dat.zzzzzz", "gloval.sav.000000", "envdata.Q1w2E3",
                              "Velqflog.dat.abcdef", "SAVE3.DAT.ABCDEF"};  // a file found under another case keeps it
  for (const char* name : left) Old(name);
  const char* const others[] = {
      "save1.dat",
      "save1.dat.AbC12",
      "save1.dat.AbC1234",
      "save1.dat.AbC12-",
      "save01.dat.abcdef",
      "save0.dat.abcdef",
      "save.dat.abcdef",
      "saveX.dat.abcdef",
      "notes.txt.abcdef",
      "registry.ini.abcdef",
      "save1.dat.abcdef.bak",
      "save1.datXabcdef",
      "gloval.sav.abcdé",
      "envdata.",
      "0.txt.abcdef",
  };
  for (const char* name : others) Old(name);
  // Still being written by another copy of the game: locked, or newer
  // than this run.
  Old("save4.dat.locked");
  const int writer = open((folder.dir() / "save4.dat.locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  folder.WriteBytes("save5.dat.fresh1", "x");
  fs::last_write_time(folder.dir() / "save5.dat.fresh1", fs::file_time_type::clock::now() + std::chrono::hours(1));
  // Of the right name but no file of ours: a link (to a file that must
  // survive), a folder, a pipe.
  outside.WriteBytes("precious", "keep");
  fs::create_symlink(outside.dir() / "precious", folder.dir() / "save6.dat.link00");
  fs::create_directory(folder.dir() / "save7.dat.folder");
  ASSERT_EQ(mkfifo((folder.dir() / "save8.dat.fifo00").c_str(), 0600), 0);
  // Another user's, where the test can make one.
  const bool foreign = geteuid() == 0;
  if (foreign) {
    Old("save9.dat.other1");
    ASSERT_EQ(chown((folder.dir() / "save9.dat.other1").c_str(), 65534, 65534), 0);
  }

  EXPECT_EQ(RemoveLeftTemporaries(folder.dir().string() + "/", IsKeptFileTemporary), std::size(left));
  close(writer);
  for (const char* name : left) EXPECT_FALSE(fs::exists(fs::symlink_status(folder.dir() / name))) << name;
  for (const char* name : others) EXPECT_TRUE(fs::exists(folder.dir() / name)) << name;
  for (const char* name :
       {"save4.dat.locked", "save5.dat.fresh1", "save6.dat.link00", "save7.dat.folder", "save8.dat.fifo00"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder.dir() / name))) << name;
  if (foreign) {
    EXPECT_TRUE(fs::exists(folder.dir() / "save9.dat.other1"));
  }
  EXPECT_EQ(outside.ReadBytes("precious"), "keep");

  // With an empty write folder the game folder (the current one) is swept;
  // the writer that held its lock is gone now, so its temporary goes too.
  Old("save1.dat.AbC123");
  ScopedChdir in(folder.dir());
  EXPECT_EQ(RemoveLeftTemporaries("", IsKeptFileTemporary), 2);
  EXPECT_FALSE(fs::exists(folder.dir() / "save1.dat.AbC123"));
  EXPECT_FALSE(fs::exists(folder.dir() / "save4.dat.locked"));
}

}  // namespace
}  // namespace velq::test
