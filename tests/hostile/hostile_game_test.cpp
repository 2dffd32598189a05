// Game folders built the way an attacker (or a broken download) would:
// special files, names that climb out, numbers at the edge of the range.
// Each run must end by itself with the system's own error or a bounded
// result, read nothing outside the game folder and leave no sanitizer
// report behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/graphics_test_util.h"
#include "persist/persist_fixture.h"
#include "platform/encoding.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

enum class Special { kPipe, kDeviceLink, kSparse, kFolder };

// Puts a file no game ships under `name`: a named pipe nobody writes to,
// a link to an endless device, 40 GiB that take no room, or a folder.
void MakeSpecial(const TempGame& game, const std::string& name, Special kind) {
  const fs::path path = game.dir() / name;
  fs::remove(path);
  switch (kind) {
    case Special::kPipe:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Special::kDeviceLink:
      fs::create_symlink("/dev/zero", path);
      break;
    case Special::kSparse:
      ASSERT_EQ(truncate((std::fclose(std::fopen(path.c_str(), "wb")), path.c_str()), off_t{40} << 30), 0);
      break;
    case Special::kFolder:
      fs::create_directory(path);
      break;
  }
}

const Special kSpecials[] = {Special::kPipe, Special::kDeviceLink, Special::kSparse, Special::kFolder};

void ExpectClean(const RunResult& r, const std::string& what) {
  EXPECT_EQ(r.errors.find("runtime error"), std::string::npos) << what << "\n" << r.errors;
  EXPECT_EQ(r.errors.find("AddressSanitizer"), std::string::npos) << what << "\n" << r.errors;
}

std::string SmallBmp() {
  BmpLayout layout;
  layout.width = layout.height = 4;
  return MakeBmp(layout);
}

TEST(HostileGame, HugePositionsAndWindowSizesEndInTheWindowError) {
  const char* setups[] = {
      "locate 0,80000000",
      "locate 2147483647,0",
      "locate -2147483648,-2147483648",
      "setwindow 8,16,20,20,2147483647,2147483647,2147483647,2147483647,10,0,0,#ffffff,0,0,639,479",
      "setwindow 2147483647,2147483647,20,20,26,26,0,0,10,0,0,#ffffff,0,0,2147483647,2147483647",
      "setwindow -2147483648,0,20,20,26,26,-2147483648,0,10,0,0,#ffffff,-2147483648,0,2147483647,479",
  };
  // A negative cell reaches nowhere, passes the window check and is drawn
  // as nothing.
  {
    TempGame game;
    game.WriteScript("0.txt",
                     "*define\ngame\n*start\nsetwindow 8,16,20,20,-2147483648,-2147483648,0,0,10,0,0,"
                     "#ffffff,0,0,639,479\nあいう\\\nend\n");
    RunResult r = RunHeadless(game, {"--until", "5000"});
    ExpectClean(r, "negative cell");
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"あいう\\"});
  }
  for (const char* setup : setups) {
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\ngame\n*start\n") + setup + "\nあいう\\\nend\n");
    RunResult r = RunHeadless(game, {"--until", "5000"});
    ExpectClean(r, setup);
    EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{"エラー！: 文字がウィンドウからはみ出ました"}) << setup;
    EXPECT_EQ(r.status, 1) << setup;
  }
}

// Wait-cursor offsets at the ends of the 32-bit range put the cursor far
// off the screen, beside text near the edge of the position range too;
// never at a position that wrapped round.
TEST(HostileGame, HugeWaitCursorOffsetsStayFarAway) {
  const char* setups[] = {
      "setcursor 0,\":l/2,160,0;c.bmp\",2147483647,0\nあ@",
      "setcursor 0,\":l/2,160,0;c.bmp\",2147483647,2147483647\nlocate 2147483647,2147483647\n@",
      "setcursor 0,\":l/2,160,0;c.bmp\",-2147483648,-2147483648\nlocate -2147483648,-2147483648\n@",
      "setcursor 1,\":l/2,160,0;c.bmp\",-2147483648,2147483647\nあ\\",
      "abssetcursor 0,\":l/2,160,0;c.bmp\",2147483647,-2147483648\nあ@",
  };
  for (const char* setup : setups) {
    TempGame game;
    game.WriteBytes("c.bmp", SmallBmp());
    game.WriteScript("0.txt", std::string("*define\ngame\n*start\n") + setup + "\nend\n");
    RunResult r = RunHeadless(game, {"--until", "5000"}, "1000 click 5 5\n");
    ExpectClean(r, setup);
    EXPECT_EQ(r.Lines("wait"), std::vector<std::string>{"click"}) << setup << "\n" << r.transcript;
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << setup << "\n" << r.transcript;
    EXPECT_EQ(r.status, 0) << setup;
  }
}

// A save file holds the wait cursors' placement and offsets as the game set
// them; what no game could have set is a damaged file, refused before the
// game changes. Offsets as far as the script can put them still load.
TEST(HostileGame, ASaveWithWaitCursorsNoGameCouldSetIsRefused) {
  TempGame game;
  ScopedChdir in(game.dir());
  game.WriteScript("0.txt", "*define\ngame\n*start\nあ@\nend\n");
  InProcessGame g("", 100);
  g.Play();
  const int32_t far = int32_t{1} << 30;
  const struct Case {
    const char* what;
    std::function<void(FileFields&)> change;
    bool loads;
  } cases[] = {
      {"x at the 32-bit limit", [](FileFields& f) { f.cursor_x[0] = INT32_MAX; }, false},
      {"y at the negative limit", [](FileFields& f) { f.cursor_y[1] = INT32_MIN; }, false},
      {"just past the reach", [&](FileFields& f) { f.cursor_x[1] = far + 1; }, false},
      {"placement 2", [](FileFields& f) { f.cursor_relative[0] = 2; }, false},
      {"placement -1", [](FileFields& f) { f.cursor_relative[1] = -1; }, false},
      {"as far as a script reaches",
       [&](FileFields& f) {
         f.cursor_x = {far, -far}, f.cursor_y = {-far, far};
       },
       true},
      {"absolute, on the screen",
       [](FileFields& f) {
         f.cursor_relative = {0, 0}, f.cursor_x = {600, 10};
       },
       true},
  };
  const std::string refusal = "box: ロードエラー: ファイルsave1.datの形式が正しくありません。";
  size_t seen = 0;  // transcript bytes the cases before this one wrote
  for (const Case& c : cases) {
    FileFields fields;
    c.change(fields);
    game.WriteBytes("save1.dat", BuildSaveFile(fields).bytes);
    EXPECT_EQ(LoadGame(g.e(), 1), c.loads) << c.what;
    const std::string t = g.Transcript();
    EXPECT_EQ(t.find(refusal, seen) != std::string::npos, !c.loads) << c.what << "\n" << t.substr(seen);
    seen = t.size();
    if (c.loads) {
      EXPECT_EQ(g.e().text.wait_cursors[0].dx, fields.cursor_x[0]) << c.what;
    }
  }
}

TEST(HostileGame, SpecialFilesGetTheCallersOwnError) {
  for (Special kind : kSpecials) {
    const std::string what = std::to_string(static_cast<int>(kind));
    {
      // A picture: the load error, at once.
      TempGame game;
      game.WriteScript("0.txt", "*define\ngame\n*start\nbg \"x.bmp\",1\nend\n");
      MakeSpecial(game, "x.bmp", kind);
      RunResult r = RunHeadless(game, {"--until", "5000"});
      ExpectClean(r, what);
      EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{"ロードエラー: ファイルx.bmpを開けません。"}) << what;
    }
    {
      // config.txt and a getini file: no setting, the game goes on.
      TempGame game;
      game.WriteScript("0.txt", "*define\ngame\n*start\ngetini $1, \"g.ini\", \"a\", \"b\"\n【ini】[$1]\\\nend\n");
      MakeSpecial(game, "config.txt", kind);
      MakeSpecial(game, "g.ini", kind);
      RunResult r = RunHeadless(game, {"--until", "5000"}, "1000 click 10 10\n");
      ExpectClean(r, what);
      EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"【ini】[]\\"}) << what;
      EXPECT_EQ(r.status, 0) << what;
    }
    if (kind != Special::kFolder) {
      // The script itself: said plainly, not as a missing label.
      TempGame game;
      MakeSpecial(game, "0.txt", kind);
      RunResult r = RunHeadless(game, {"--until", "5000"});
      ExpectClean(r, what);
      const std::string expected =
          kind == Special::kSparse ? "エラー: シナリオが長すぎます。" : "エラー: ファイル0.txtを開けません。";
      EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{expected}) << what;
    }
  }
}

// MP3 files no encoder writes: empty, one byte, a tag with no frames,
// noise, and the special files. None sounds; the game goes on and the
// channel shows nothing, since nothing played.
TEST(HostileGame, Mp3FilesThatHoldNoSoundPlayNothing) {
  const std::string bodies[] = {"", "\xff", std::string("ID3\x04\0\0\0\0\0\0", 10), std::string(5000, '\x55')};
  auto run = [](TempGame& game, const std::string& what) {
    game.WriteScript("0.txt", "*define\ngame\n*start\nmp3loop \"x.mp3\"\nwait 500\nmp3 \"x.mp3\"\nwait 500\nend\n");
    RunResult r = RunHeadless(game, {"--until", "5000"});
    ExpectClean(r, what);
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << what << r.errors;
    EXPECT_EQ(r.Lines("sound"), std::vector<std::string>{}) << what;
  };
  for (const std::string& body : bodies) {
    TempGame game;
    game.WriteBytes("x.mp3", body);
    run(game, "bytes " + std::to_string(body.size()));
  }
  for (Special kind : kSpecials) {
    TempGame game;
    MakeSpecial(game, "x.mp3", kind);
    run(game, "special " + std::to_string(static_cast<int>(kind)));
  }
}

TEST(HostileGame, AnUnreadableScriptIsSaidPlainly) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads through any permission";
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  chmod((game.dir() / "0.txt").c_str(), 0);
  RunResult r = RunHeadless(game, {"--until", "5000"});
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{"エラー: ファイル0.txtを開けません。"});
  EXPECT_EQ(r.status, 1);
}

// The settings file lives outside the game folder, in the user's own.
TEST(HostileGame, ASpecialSettingsFileReadsAsEmpty) {
  TempGame config;
  const char* old = getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.dir().c_str(), 1);
  fs::create_directories(config.dir() / "velquorin");
  for (Special kind : kSpecials) {
    TempGame game;
    game.WriteScript("0.txt", "*define\ngame\n*start\ngetreg $1, \"Software\\A\", \"b\"\n【reg】[$1]\\\nend\n");
    MakeSpecial(config, "velquorin/registry.ini", kind);
    RunResult r = RunHeadless(game, {"--until", "5000"}, "1000 click 10 10\n");
    ExpectClean(r, "registry");
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"【reg】[]\\"}) << static_cast<int>(kind);
  }
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(HostileGame, InputThatIsNoRegularFileIsAUsageError) {
  for (Special kind : kSpecials) {
    TempGame game;
    game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
    MakeSpecial(game, "in.txt", kind);
    RunResult r = RunHeadless(game, {"--input", (game.dir() / "in.txt").string()});
    EXPECT_EQ(r.status, 2) << static_cast<int>(kind);
    EXPECT_NE(r.errors.find("cannot read"), std::string::npos) << r.errors;
    EXPECT_EQ(r.transcript, "");
  }
}

TEST(HostileGame, NamesThatLeaveTheGameFolderAreNotFound) {
  TempGame outside;
  outside.WriteBytes("secret.bmp", SmallBmp());
  outside.WriteBytes("secret.ini", "[a]\r\nb=leaked\r\n");
  const std::string up = "../" + outside.dir().filename().string() + "/";
  const std::string abs = outside.dir().string() + "/";
  for (const std::string& prefix : {abs, up, std::string("..\\") + outside.dir().filename().string() + "\\"}) {
    TempGame game;
    game.WriteBytes("inside.bmp", SmallBmp());
    game.WriteScript("0.txt", "*define\ngame\n*start\ngetini $1, \"" + prefix +
                                  "secret.ini\", \"a\", \"b\"\n【ini】[$1]\\\nbg \"" + prefix +
                                  "secret.bmp\",1\nend\n");
    RunResult r = RunHeadless(game, {"--until", "5000"}, "1000 click 10 10\n");
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"【ini】[]\\"}) << prefix;
    EXPECT_EQ(r.Lines("fatal"),
              std::vector<std::string>{"ロードエラー: ファイル" + prefix + "secret.bmpを開けません。"})
        << prefix;
  }
  // A link the player placed inside the folder is followed.
  TempGame game;
  fs::create_directory_symlink(outside.dir(), game.dir() / "moved");
  game.WriteScript("0.txt",
                   "*define\ngame\n*start\ngetini $1, \"moved\\secret.ini\", \"a\", \"b\"\n【ini】[$1]\\\nbg "
                   "\"moved\\secret.bmp\",1\nend\n");
  RunResult r = RunHeadless(game, {"--until", "5000"}, "1000 click 10 10\n");
  EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"【ini】[leaked]\\"});
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{});
}

// Scripts that work without ever waiting still reach --until, in a time
// bounded by the work a virtual millisecond holds.
TEST(HostileGame, UntilEndsScriptsThatNeverWait) {
  const char* scripts[] = {
      "*define\ngame\n*start\nreset\n",
      "*define\ngame\n*start\ndefinereset\n",
      "*define\ngame\n*start\n*l\nbg \"a.bmp\",1\ngoto *l\n",
      "*define\ngame\n*start\n*l\nbg black,1\nprint 1\ngoto *l\n",
  };
  for (const char* script : scripts) {
    TempGame game;
    game.WriteBytes("a.bmp", SmallBmp());
    game.WriteScript("0.txt", script);
    RunResult r = RunHeadless(game, {"--until", "1000"});
    ExpectClean(r, script);
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"until"}) << script;
    EXPECT_EQ(r.status, 0) << script;
  }
}

TEST(HostileGame, AStringGrownWithoutEndIsFatal) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nmov $1,\"ab\"\n*l\nadd $1,$1\ngoto *l\n");
  RunResult r = RunHeadless(game, {"--until", "100000"});
  ExpectClean(r, "add");
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{"エラー: 文字列変数が長すぎます。"});
  EXPECT_EQ(r.status, 1);
}

TEST(HostileGame, AFailedScreenshotIsSaidAndEndsWithStatus4) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nend\n");
  const std::string nowhere = (game.dir() / "no/such/folder/x.png").string();
  RunResult r = RunHeadless(game, {"--screenshot", nowhere});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.errors.find("cannot write the screenshot " + nowhere), std::string::npos) << r.errors;
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
  // A `shot` line alike, the final screenshot still written; a fatal
  // error keeps its own status.
  const std::string good = (game.dir() / "good.png").string();
  r = RunHeadless(game, {"--screenshot", good}, "0 shot " + nowhere + "\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(fs::exists(good));
  EXPECT_FALSE(fs::exists(nowhere));
  game.WriteScript("0.txt", "*define\ngame\n*start\nbogus\n");
  EXPECT_EQ(RunHeadless(game, {"--screenshot", nowhere}).status, 1);
}

}  // namespace
}  // namespace velq::test
