// --export-web through the command line, with a stand-in player folder:
// what the site holds, what is left out of it, the folders it refuses, and
// an earlier export replaced whole.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary, so it is flushed and closed at the end of the statement and the bytes can be read
// back or copied straight after.
void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every file under `root` by its relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // An ordered map compares whole with ==, so two snapshots taken before and after a run show an
  // added, removed, renamed or rewritten file in one check. Modes and times are not part of it.
  std::map<std::string, std::string> tree;
  // A root that does not exist gives the same empty map as an empty folder; the directory iterator
  // would throw on it instead.
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Links are tested first because is_regular_file() follows them: day_link.bmp would otherwise
    // be recorded with its target's bytes and look the same as a copy. Folders get an entry too,
    // as "(other)", which matters when entries are counted. A pipe also lands there, without being
    // opened.
    tree[name] = entry.is_symlink()        ? "link:" + fs::read_symlink(entry.path()).string()
                 : entry.is_regular_file() ? ReadWholeFile(entry.path())
                                           : "(other)";
  }
  return tree;
}

// A scratch area: the game, a stand-in player and room for the site.
class ExportWebTest : public ::testing::Test {
 protected:
  // The program looks for the player in the folder this variable names, so it has to be set before
  // the first Export().
  void SetUp() override {
    player_ = scratch_.dir() / "player";
    WriteFile(player_ / "index.html", "<!doctype html><title>player</title>\n");
    WriteFile(player_ / "velquorin.js", "// the player\n");
    WriteFile(player_ / "fonts" / "face.ttf", "font bytes");
    setenv("VELQUORIN_WEB_PLAYER", player_.c_str(), 1);
  }
  // The environment belongs to the whole test process, so the variable is cleared here, including
  // a value that a test put in place of the fixture's.
  void TearDown() override { unsetenv("VELQUORIN_WEB_PLAYER"); }

  RunResult Export(const fs::path& game, const fs::path& out) {
    return RunProgram({"--export-web", game.string(), out.string()}, scratch_.dir());
  }

  // Holds the player and the exported site. It is separate from game_ because an export folder
  // inside the game is refused.
  TempGame scratch_;
  TempGame game_;
  fs::path player_;
};

TEST_F(ExportWebTest, WritesThePlayerTheGameAndItsList) {
  game_.WriteScript("0.txt", "*define\ncaption \"森の家\"\ngame\n*start\nこんにちは\\\nend\n");
  game_.WriteBytes("bg/day.bmp", "BM-day");
  // Stored under two bytes that are not valid UTF-8; the site must hold it under the UTF-8
  // spelling of the same name.
  game_.WriteBytes("\x82\xA0.txt", "sjis-named");  // "あ.txt" in Shift-JIS on disk
  // The three bytes are い in UTF-8 already, so this name must come through unchanged, next to the
  // one above that is converted.
  game_.WriteBytes("se/\xE3\x81\x84.wav", "utf8-named");
  // The target is relative to the link's own folder and stays inside the game, which is why this
  // link is exported while the ones in the next test are left out.
  fs::create_symlink("bg/day.bmp", game_.dir() / "day_link.bmp");
  const std::map<std::string, std::string> before = Tree(game_.dir());
  const fs::path out = scratch_.dir() / "site";

  const RunResult r = Export(game_.dir(), out);
  ASSERT_EQ(r.status, 0) << r.errors;
  // The five are 0.txt, bg/day.bmp, あ.txt, se/い.wav and day_link.bmp: the link counts as a file,
  // the folders bg and se do not.
  EXPECT_NE(r.errors.find("exported \"森の家\" (5 files"), std::string::npos) << r.errors;

  EXPECT_EQ(ReadWholeFile(out / "index.html"), ReadWholeFile(player_ / "index.html"));
  EXPECT_EQ(ReadWholeFile(out / "fonts" / "face.ttf"), "font bytes");
  EXPECT_EQ(ReadWholeFile(out / "game" / "bg" / "day.bmp"), "BM-day");
  EXPECT_EQ(ReadWholeFile(out / "game" / "あ.txt"), "sjis-named");
  EXPECT_EQ(ReadWholeFile(out / "game" / "se" / "い.wav"), "utf8-named");
  EXPECT_FALSE(fs::is_symlink(out / "game" / "day_link.bmp"));  // the link's file, copied
  EXPECT_EQ(ReadWholeFile(out / "game" / "day_link.bmp"), "BM-day");
  // Measured on disk, since the script's stored encoding need not be that of the literal above.
  const std::string script_size = std::to_string(ReadWholeFile(game_.dir() / "0.txt").size());
  // The whole text is compared, so layout and order count as well. The paths stand in byte order
  // of their UTF-8 names, which puts あ.txt after se/. The link is listed with its target's size,
  // the 6 bytes of "BM-day".
  EXPECT_EQ(ReadWholeFile(out / "game.json"),
            "{\"title\": \"森の家\",\n \"files\": [\n"
            "  {\"path\": \"0.txt\", \"size\": " +
                script_size +
                "},\n"
                "  {\"path\": \"bg/day.bmp\", \"size\": 6},\n"
                "  {\"path\": \"day_link.bmp\", \"size\": 6},\n"
                "  {\"path\": \"se/い.wav\", \"size\": 10},\n"
                "  {\"path\": \"あ.txt\", \"size\": 10}\n]}\n");
  // Running the define block for the title leaves the game folder as it was.
  EXPECT_EQ(Tree(game_.dir()), before);
  // Nothing is left beside the site.
  for (const auto& entry : fs::directory_iterator(scratch_.dir()))
    EXPECT_TRUE(entry.path().filename() == "player" || entry.path().filename() == "site") << entry.path();
}

TEST_F(ExportWebTest, LeavesOutWhatIsNoFileOfTheGame) {
  game_.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  game_.WriteBytes(".git/config", "secret");
  game_.WriteBytes(".notes.swp", "editor");
  // The byte 0xFF occurs in no valid UTF-8 text, and the export does not take the name as
  // Shift-JIS either.
  game_.WriteBytes("bad\xFF\xFE.bmp", "neither");
  game_.WriteBytes("save1.dat", "the author's save");
  // Capitals and a two-digit number: the save rule ignores case and is not limited to one digit.
  game_.WriteBytes("SAVE12.DAT", "another");
  game_.WriteBytes("save1.dat.Ab12Cd", "cut short");
  game_.WriteBytes("gloval.sav", "shipped globals");  // kept: a game may ship it
  // Same name as a save, but one folder down: only saves at the top of the game folder are left
  // out.
  game_.WriteBytes("bg/save1.dat", "a picture folder's own file");
  const fs::path outside = scratch_.dir() / "outside.txt";
  WriteFile(outside, "not the game's");
  fs::create_symlink(outside, game_.dir() / "escape.txt");
  // A link to a folder, here the game's own parent. Following it would bring in files from outside
  // the game.
  fs::create_symlink("..", game_.dir() / "up");
  // Opening a pipe for reading blocks until something writes to it, so an export that tried to
  // copy this one would hang.
  ASSERT_EQ(mkfifo((game_.dir() / "pipe").c_str(), 0600), 0);
  const fs::path out = scratch_.dir() / "site";

  const RunResult r = Export(game_.dir(), out);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::map<std::string, std::string> site = Tree(out / "game");
  // The folder bg has an entry of its own in Tree(), hence four and not three. With the count
  // fixed, finding the four names below proves nothing else got in.
  EXPECT_EQ(site.size(), 4u) << ReadWholeFile(out / "game.json");
  for (const char* kept : {"0.txt", "gloval.sav", "bg", "bg/save1.dat"}) EXPECT_TRUE(site.count(kept)) << kept;
  // The note on the undecodable name is matched by its reason alone; the others are matched
  // together with the name they are about.
  for (const char* note :
       {".git: left out (a hidden name)", ".notes.swp: left out (a hidden name)",
        "left out (a name neither UTF-8 nor Shift-JIS)",
        "escape.txt: left out (a link to something other than a file in the game folder)",
        "up: left out (a link to something other than a file in the game folder)",
        "pipe: left out (not a regular file)", "save1.dat: left out (a save of your own play; players start with none)",
        "SAVE12.DAT: left out (a save of your own play; players start with none)",
        "save1.dat.Ab12Cd: left out (left behind by a save cut short)"})
    EXPECT_NE(r.errors.find(note), std::string::npos) << note << "\n" << r.errors;
  // No caption: the folder's name.
  EXPECT_NE(ReadWholeFile(out / "game.json").find("\"title\": \"" + game_.dir().filename().string() + "\""),
            std::string::npos);
}

// A game whose script stops with an error is exported all the same: the
// player shows the error in the browser as the desktop does.
TEST_F(ExportWebTest, AGameWithAScriptErrorIsExportedUnderItsFolderName) {
  // The unknown command comes after *start, and the define block sets no caption, so the title
  // falls back to the folder's name.
  game_.WriteScript("0.txt", "*define\ngame\n*start\nbogus 3\n");
  const fs::path out = scratch_.dir() / "site";
  const RunResult r = Export(game_.dir(), out);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::is_regular_file(out / "game" / "0.txt"));
  EXPECT_NE(ReadWholeFile(out / "game.json").find(game_.dir().filename().string()), std::string::npos);
}

TEST_F(ExportWebTest, RefusesWithAClearMessageAndTouchesNothing) {
  game_.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  const fs::path busy = scratch_.dir() / "busy";
  WriteFile(busy / "mine.txt", "the author's own");
  const fs::path file = scratch_.dir() / "a_file";
  WriteFile(file, "x");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* player;  // $VELQUORIN_WEB_PLAYER; nullptr: the fixture's
    int status;
    // A std::string, not a pointer, because several messages are built from this run's temporary
    // paths and must outlive the initializer.
    std::string message;
  } cases[] = {
      {"no arguments", {}, nullptr, 2, "usage: velquorin --export-web GAME_DIR OUT_DIR"},
      {"one argument", {game_.dir().string()}, nullptr, 2, "usage: velquorin --export-web GAME_DIR OUT_DIR"},
      {"an option for a folder", {"--headless", "out"}, nullptr, 2, "usage:"},
      {"no player",
       {game_.dir().string(), (scratch_.dir() / "n1").string()},
       "/nonexistent/player",
       1,
       "no web player in /nonexistent/player: build it with scripts/build-web.sh"},
      {"no game folder",
       {(scratch_.dir() / "missing").string(), (scratch_.dir() / "n2").string()},
       nullptr,
       1,
       "cannot read the game folder " + (scratch_.dir() / "missing").string() + ": No such file or directory"},
      {"a file for the game folder",
       {file.string(), (scratch_.dir() / "n3").string()},
       nullptr,
       1,
       "the game folder " + file.string() + " is not a folder"},
      {"a folder of someone else's",
       {game_.dir().string(), busy.string()},
       nullptr,
       1,
       busy.string() + " exists and is not empty, nor an earlier export: choose a new folder"},
      {"a file for the export",
       {game_.dir().string(), file.string()},
       nullptr,
       1,
       file.string() + " exists and is not a folder"},
      {"inside the game",
       {game_.dir().string(), (game_.dir() / "site").string()},
       nullptr,
       1,
       "the export folder " + (game_.dir() / "site").string() + " is inside the game folder: choose one outside it"},
  };
  // Taken after busy and a_file exist, so that they belong to the expected state. A half-written
  // site such as n1 would show up as a new entry.
  const std::map<std::string, std::string> before = Tree(scratch_.dir()), game_before = Tree(game_.dir());
  for (const Case& c : cases) {
    // Set again on each round; otherwise the nonexistent player of one case would stay in force
    // for the cases after it.
    setenv("VELQUORIN_WEB_PLAYER", c.player ? c.player : player_.c_str(), 1);
    std::vector<std::string> args = {"--export-web"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(args, game_.dir().parent_path());
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.errors;
    // Only the start of the message is fixed, which lets the option case ask for no more than
    // "usage:". Status 2 goes with wrong arguments, status 1 with folders that cannot be used.
    EXPECT_NE(r.errors.find("velquorin: " + c.message), std::string::npos) << c.name << "\n" << r.errors;
    EXPECT_EQ(Tree(scratch_.dir()), before) << c.name;
    EXPECT_EQ(Tree(game_.dir()), game_before) << c.name;
  }
}

TEST_F(ExportWebTest, TheHelpNamesIt) {
  const RunResult r = RunProgram({"--help"}, scratch_.dir());
  EXPECT_EQ(r.status, 0);
  // The line break in the pattern pins the end of the usage line; the check after it looks for the
  // separate entry in the option list.
  EXPECT_NE(r.transcript.find("velquorin --export-web GAME_DIR OUT_DIR\n"), std::string::npos) << r.transcript;
  EXPECT_NE(r.transcript.find("--export-web GAME_DIR OUT_DIR  write the game and the web player"), std::string::npos);
}

TEST_F(ExportWebTest, AnEarlierExportIsReplacedWholeAndAnAddedFileStopsThat) {
  game_.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  game_.WriteBytes("old.bmp", "old");
  const fs::path out = scratch_.dir() / "site";
  ASSERT_EQ(Export(game_.dir(), out).status, 0);
  // One file goes and another comes between the two exports, so a run that merely copied over the
  // old site would leave old.bmp behind.
  fs::remove(game_.dir() / "old.bmp");
  game_.WriteBytes("new.bmp", "new");

  const RunResult again = Export(game_.dir(), out);
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_NE(again.errors.find("replacing the earlier export"), std::string::npos) << again.errors;
  EXPECT_FALSE(fs::exists(out / "game" / "old.bmp"));
  EXPECT_EQ(ReadWholeFile(out / "game" / "new.bmp"), "new");
  // The list must be written anew as well: a stale entry would name a file the site no longer has.
  EXPECT_EQ(ReadWholeFile(out / "game.json").find("old.bmp"), std::string::npos);

  // An empty folder is used as it is.
  const fs::path empty = scratch_.dir() / "empty";
  fs::create_directory(empty);
  EXPECT_EQ(Export(game_.dir(), empty).status, 0);
  EXPECT_TRUE(fs::is_regular_file(empty / "game.json"));

  // A file of the author's own beside the export makes it theirs: refused.
  WriteFile(out / "hosting-notes.txt", "mine");
  // Taken with the added note in place. The refusal has to come before anything is removed, so the
  // site must match this snapshot byte for byte afterwards.
  const std::map<std::string, std::string> site = Tree(out);
  const RunResult refused = Export(game_.dir(), out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("nor an earlier export"), std::string::npos) << refused.errors;
  EXPECT_EQ(Tree(out), site);
}

}  // namespace
}  // namespace velq::test
