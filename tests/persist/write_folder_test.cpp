// A game folder the game cannot write into: its files go to a per-game
// folder under $XDG_DATA_HOME/velquorin/, and files not there yet are read
// from the game folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "persist/save_layout.h"
#include "persist_fixture.h"
#include "platform/files/save_folder.h"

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

}  // namespace
}  // namespace velq::test
