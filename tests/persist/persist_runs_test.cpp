// Whole runs of the program: what a game played twice remembers, and how a
// run ended by a signal or by a failing disk leaves its files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "graphics/graphics_test_util.h"
#include "persist_fixture.h"
#include "platform/encoding.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;
using test::Le32;
using test::RunHeadless;
using test::TempGame;

// Without globalon the file is still read, but never written.
TEST(PersistRuns, GlobalsSurviveARestartOnlyWithGlobalon) {
  std::string seed = Le32(5) + '\0';
  for (int n = 201; n <= 4095; ++n) seed += Le32(0) + '\0';
  for (bool globalon : {true, false}) {
    SCOPED_TRACE(globalon ? "globalon" : "without globalon");
    TempGame game;
    game.WriteBytes("gloval.sav", seed);
    const std::string define = std::string("*define\n") + (globalon ? "globalon\n" : "") + "game\n*start\n";
    game.WriteScript("0.txt", define + "%199／%200／$300\nmov %199, 1\nmov %200, 2\nmov $300, \"三\"\nend\n");
    auto first = RunHeadless(game);
    auto second = RunHeadless(game);
    EXPECT_EQ(first.Lines("text"), std::vector<std::string>{"０／５／"});
    EXPECT_EQ(second.Lines("text"), std::vector<std::string>{globalon ? "０／２／三" : "０／５／"}) << second.errors;
    if (!globalon) {
      EXPECT_EQ(game.ReadBytes("gloval.sav"), seed);
    }
  }
}

TEST(PersistRuns, FchkKnowsAPictureOnceShownAndAtTheNextRun) {
  TempGame game;
  game.WriteBytes("pic.bmp", test::MakeBmp({}));
  game.WriteScript("0.txt",
                   "*define\nfilelog\ngame\n*start\n"
                   "mov %1, 0 : if fchk \"PIC.bmp\" mov %1, 1\n"
                   "bg \"pic.bmp\", 1\n"
                   "mov %2, 0 : if fchk \"Pic.Bmp\" mov %2, 1\n"
                   // The wait cursors are asked for at every reset, found or not.
                   "mov %3, 0 : if fchk \"cursor0.bmp\" mov %3, 1\n"
                   "%1、%2、%3\nend\n");
  auto first = RunHeadless(game);
  EXPECT_EQ(first.Lines("text"), std::vector<std::string>{"０、１、１"}) << first.errors;
  auto second = RunHeadless(game);
  EXPECT_EQ(second.Lines("text"), std::vector<std::string>{"１、１、１"}) << second.errors;
}

TEST(PersistRuns, EachMenuSettingSurvivesARestart) {
  const std::string face = Sjis("ＭＳ ゴシック") + '\0';
  struct Case {
    const char* input;
    std::string envdata;
  } cases[] = {
      {"", Le32(0) + Le32(1) + Le32(1) + Le32(0) + face},
      {"10 menu 40002\n", Le32(1) + Le32(1) + Le32(1) + Le32(0) + face},
      {"10 menu 40018\n", Le32(0) + Le32(0) + Le32(1) + Le32(0) + face},
      {"10 menu 40014\n", Le32(0) + Le32(1) + Le32(0) + Le32(0) + face},
      {"10 menu 40016\n", Le32(0) + Le32(1) + Le32(2) + Le32(0) + face},
      {"10 menu 40007\n", Le32(0) + Le32(1) + Le32(1) + Le32(1) + face},
      {"10 menu 40002\n20 menu 40018\n30 menu 40016\n40 menu 40007\n", Le32(1) + Le32(0) + Le32(2) + Le32(1) + face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempGame game;
    // The wait serves the queue, where the settings read at start arrive.
    game.WriteScript("0.txt", "*define\ngame\n*start\nwait 100\nend\n");
    auto first = RunHeadless(game, {}, c.input);
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(game.ReadBytes("envdata"), c.envdata);
    // Played again without touching the menu: the same settings are back.
    auto second = RunHeadless(game);
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(game.ReadBytes("envdata"), c.envdata);
  }
}

// Five string variables near their 4 MiB cap make a save of about 20 MB:
// the player saves it from the menu and it loads back whole. The global
// %200 keeps the second pass from saving again.
TEST(PersistRuns, ASaveWithStringsNearTheirCapLoadsBack) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\nmov $9,\"" + std::string(250, 'x') +
                                "\"\n*grow\nadd $1,$9\nadd $2,$9\nadd $3,$9\nadd $4,$9\nadd $5,$9\ninc %1\n"
                                "if %1 < 16700 goto *grow\n"
                                "一@\nlen %3,$5\n長さ%3@\nif %200 == 1 goto *done\nmov %200,1\n"
                                "systemcall save\nmov $5,\"\"\nsystemcall load\n*done\nend\n");
  // The first slot of the list, then "はい".
  const std::string slot1_yes = " click 300 160\n", yes = " click 230 275\n";
  const std::string input = "1000 click 10 10\n2000 click 10 10\n3000" + slot1_yes + "3100" + yes + "4000" + slot1_yes +
                            "4100" + yes + "5000 click 10 10\n6000 click 10 10\n";
  const auto r = RunHeadless(game, {"--until", "60000"}, input);
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{}) << r.transcript;
  EXPECT_EQ(r.Lines("load"), std::vector<std::string>{"1"}) << r.transcript;
  // $5, emptied before the load, is back (`len` sees a string through
  // the 255-byte reader), and the file holds the five in full.
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"一@", "長さ２５５@", "一@", "長さ２５５@"}));
  EXPECT_GT(fs::file_size(game.dir() / "save1.dat"), size_t{5} * 4'175'000);
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"});
}

// A run of the real binary that the test can signal while it plays.
struct Child {
  const TempGame* game = nullptr;
  pid_t pid = -1;
  // A run that does not end within a minute is stopped and counts as hung.
  int Wait() {
    int wstatus = 0;
    pid_t ended = 0;
    for (int i = 0; i < 3000 && (ended = waitpid(pid, &wstatus, WNOHANG)) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
      ADD_FAILURE() << "the run did not end";
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  std::string Output() const { return game->ReadBytes(".out"); }
  std::string Errors() const { return game->ReadBytes(".err"); }
};

Child Start(const TempGame& game, const fs::path& runtime_dir, const std::function<void()>& in_child = {}) {
  const fs::path out = game.dir() / ".out", err = game.dir() / ".err";
  Child c{&game, fork()};
  if (c.pid == 0) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    if (in_child) in_child();
    execl(VELQ_BINARY, VELQ_BINARY, "--headless", game.dir().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

bool WaitForOutput(const Child& c, const std::string& what) {
  for (int i = 0; i < 1500; ++i) {
    if (c.Output().find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(PersistRuns, ASignalEndsTheRunThroughItsEndSequence) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempGame game;
    const fs::path runtime = game.dir() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // A game that never waits: only the signal can end it.
    game.WriteScript("0.txt", "*define\nglobalon\ngame\n*start\nmov %300, 42\n始め\n*loop\ngoto *loop\n");
    Child c = Start(game, runtime);
    ASSERT_TRUE(WaitForOutput(c, "text: 始め"));
    kill(c.pid, signal);
    EXPECT_EQ(c.Wait(), 0) << c.Errors();
    EXPECT_NE(c.Output().find("exit: signal"), std::string::npos) << c.Output();
    EXPECT_EQ(game.ReadBytes("gloval.sav").substr(500, 4), Le32(42));
    EXPECT_TRUE(fs::exists(game.dir() / "envdata"));
    // The private temporary folder is gone with the run.
    EXPECT_TRUE(fs::is_empty(runtime / "velquorin")) << "temporary folder left behind";
  }
}

// A write at the end that cannot finish (a full disk, or the program
// killed while writing) leaves the file as it was.
TEST(PersistRuns, AnInterruptedWriteLeavesTheOldFile) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed while writing" : "the disk refuses the write");
    TempGame game;
    const fs::path runtime = game.dir() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::string old_file;
    for (int n = 200; n <= 4095; ++n) old_file += Le32(n == 300 ? 41 : 0) + '\0';
    game.WriteBytes("gloval.sav", old_file);
    game.WriteScript("0.txt", "*define\nglobalon\ngame\n*start\nmov %300, 43\nend\n");
    // Files may grow to 4 KiB: the 19,480 bytes of gloval.sav never fit,
    // envdata does.
    Child c = Start(game, runtime, [killed] {
      signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
      rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    const int status = c.Wait();
    EXPECT_EQ(game.ReadBytes("gloval.sav"), old_file);
    if (killed) {
      EXPECT_EQ(status, 128 + SIGXFSZ);
      // Its temporary is left behind; the next run removes it.
      const auto Temporaries = [&game] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game.dir()))
          if (entry.path().filename().string().rfind("gloval.sav.", 0) == 0)
            names.push_back(entry.path().filename().string());
        return names;
      };
      EXPECT_EQ(Temporaries().size(), 1u);
      const auto again = RunHeadless(game);
      EXPECT_TRUE(Temporaries().empty()) << again.errors;
      EXPECT_EQ(game.ReadBytes("gloval.sav").substr(500, 4), Le32(43));
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_NE(c.Errors().find("gloval.sav could not be written"), std::string::npos);
      EXPECT_NE(c.Output().find("exit: end"), std::string::npos);
      EXPECT_TRUE(fs::exists(game.dir() / "envdata"));
    }
  }
}

}  // namespace
}  // namespace velq
