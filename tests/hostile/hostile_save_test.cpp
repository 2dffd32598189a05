// Save files built the way an attacker (or a broken copy) would, loaded by
// a real run from the system menu: each is refused with the load error and
// the game goes on as it was, or it loads and plays on without a fatal
// error later.
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics_test_util.h"
#include "persist/persist_fixture.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// The game loads slot 1 at once, then reads one page and ends. A load
// that is taken resumes at that page.
constexpr const char* kLoadFirst = "*define\ngame\n*start\nsystemcall load\n";
constexpr const char* kPage = "続き@\nend\n";
// The first slot of the load list, "はい", then the page's click.
constexpr const char* kLoadSlot1 = "100 click 300 160\n200 click 230 275\n1000 click 10 10\n";

std::string SaveResumingAtThePage(FileFields f) {
  f.position = static_cast<int32_t>(std::string(kLoadFirst).size());
  return BuildSaveFile(f).bytes;
}

std::string SmallBmp() {
  BmpLayout layout;
  layout.width = layout.height = 8;
  return MakeBmp(layout);
}

// The window's mask wipe and mask fade need their mask when the first text
// shows the window: a save whose mask is missing is refused at the load.
TEST(HostileSave, AWindowMaskIsFoundBeforeTheLoadIsTaken) {
  const struct Case {
    int32_t effect;
    const char* mask;
    const char* box;  // empty: the load is taken
  } cases[] = {
      {15, "gone.bmp", "ロードエラー: ファイルgone.bmpを開けません。"},
      {18, "gone.bmp", "ロードエラー: ファイルgone.bmpを開けません。"},
      {18, "", "ロードエラー: ファイルを開けません。"},
      {15, "m.bmp", ""},
      {18, ":c;m.bmp", ""},
      {10, "gone.bmp", ""},  // a cross-fade uses no mask
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.effect) + " " + c.mask;
    TempGame game;
    game.WriteScript("0.txt", std::string(kLoadFirst) + kPage);
    game.WriteBytes("m.bmp", SmallBmp());
    FileFields f;
    f.window_effect = c.effect;
    f.window_effect_ms = 300;
    f.window_effect_mask = c.mask;
    game.WriteBytes("save1.dat", SaveResumingAtThePage(f));
    const RunResult r = RunHeadless(game, {"--until", "60000"}, kLoadSlot1);
    const bool taken = std::string(c.box).empty();
    EXPECT_EQ(r.Lines("box"), taken ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << what;
    EXPECT_EQ(r.Lines("load"), taken ? std::vector<std::string>{"1"} : std::vector<std::string>{}) << what;
    EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{}) << what << "\n" << r.transcript;
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"続き@"}) << what;
    EXPECT_EQ(r.status, 0) << what;
  }
}

// Files no save of ours can be: a string variable over its cap, and 40 GiB
// that take no room. Both are refused without being held in memory whole.
TEST(HostileSave, FilesNoSaveCanBeAreRefused) {
  for (const bool sparse : {false, true}) {
    TempGame game;
    game.WriteScript("0.txt", std::string(kLoadFirst) + kPage);
    if (sparse) {
      game.WriteBytes("save1.dat", "");
      ASSERT_EQ(truncate((game.dir() / "save1.dat").c_str(), off_t{40} << 30), 0);
    } else {
      FileFields f;
      f.string0 = std::string(size_t{4} * 1024 * 1024 + 1, 'a');
      game.WriteBytes("save1.dat", SaveResumingAtThePage(f));
    }
    const RunResult r = RunHeadless(game, {"--until", "60000"}, kLoadSlot1);
    EXPECT_EQ(r.Lines("box"), std::vector<std::string>{"ロードエラー: ファイルsave1.datの形式が正しくありません。"})
        << sparse;
    EXPECT_EQ(r.Lines("load"), std::vector<std::string>{}) << sparse;
    EXPECT_EQ(r.Lines("text"), std::vector<std::string>{"続き@"}) << sparse;
    EXPECT_EQ(r.status, 0) << sparse;
  }
}

}  // namespace
}  // namespace velq::test
