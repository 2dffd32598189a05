// Save slots end to end: a game saved mid-page and loaded into a fresh
// engine resumes at the start of that page with the same screen; the file
// is the layout's byte image; hostile files change nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "../graphics/graphics_test_util.h"
#include "core/variables.h"
#include "persist/save_layout.h"
#include "persist_fixture.h"
#include "platform/encoding.h"
#include "text/text.h"

namespace velq::test {
namespace {

// Page 1 sets a sprite and text; page 2 (saved mid-page) a standing
// picture, a variable before its text and one after.
constexpr const char* kScript =
    "*define\n"
    "savenumber 12\n"
    "game\n"
    "*start\n"
    "bg #203040,1\n"
    "mov %5,42\n"
    "mov $7,\"名前\"\n"
    "gosub *scene\n"
    "mov %9,1\n"
    "end\n"
    "*scene\n"
    "lsp 3,\":c;spr.bmp\",100,120\n"
    "print 1\n"
    "#ffff00いち@\n"
    "mov %5,43\n"
    "\\\n"
    "ld c,\":c;st.bmp\",1\n"
    "mov %6,7\n"
    "#00ffffに\n"
    "mov %6,8\n"
    "ね@\n"
    "\\\n"
    "return\n";

std::string Solid(int width, int height, uint32_t rgb) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.color = [rgb](int, int) { return rgb; };
  return MakeBmp(layout);
}

// The offset of the first byte in which two files differ, npos for none.
size_t FirstDifference(const std::string& a, const std::string& b) {
  const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (mismatch.first == a.end() && mismatch.second == b.end()) return std::string::npos;
  return static_cast<size_t>(mismatch.first - a.begin());
}

class SaveGameTest : public ::testing::Test {
 protected:
  SaveGameTest() : in_(game_.dir()) {
    game_.WriteScript("0.txt", kScript);
    game_.WriteBytes("spr.bmp", Solid(40, 30, 0xC08020));
    game_.WriteBytes("st.bmp", Solid(100, 200, 0x30A050));
  }
  // Plays to the wait in the middle of page 2 and saves slot 1 there.
  std::vector<uint8_t> PlayAndSaveOnPageTwo(InProcessGame& g) {
    g.Play();
    EXPECT_TRUE(SaveGame(g.e(), 1));
    return g.Picture();
  }
  TempGame game_;
  ScopedChdir in_;
};

constexpr const char* kToPageTwo = "1000 click 5 5\n2000 click 5 5\n";

TEST_F(SaveGameTest, ASaveMidPageReloadsThatPageWithTheSameScreen) {
  InProcessGame first(kToPageTwo, 3000);
  const std::vector<uint8_t> saved_screen = PlayAndSaveOnPageTwo(first);
  EXPECT_EQ(first.e().core.vars.num[6], 8);
  EXPECT_EQ(first.e().persist.save_slot_count, 12);
  EXPECT_NE(first.Transcript().find("save: 1"), std::string::npos);

  // Loaded, the game stands at the page start: the variable set after the
  // page's first text is not yet set; it then redraws the same page.
  InProcessGame second("", 1000);
  ASSERT_TRUE(second.LoadAndPlay(1));
  Engine& e = second.e();
  EXPECT_EQ(e.core.vars.num[5], 43);
  EXPECT_EQ(Utf8FromSjis(e.core.vars.str[7]), "名前");
  EXPECT_EQ(e.core.gosub.depth, 1);
  EXPECT_EQ(e.graphics.pictures.standing[1].name, ":c;st.bmp");
  EXPECT_EQ(e.graphics.pictures.sprites[3].name, ":c;spr.bmp");
  EXPECT_EQ(Utf8FromSjis(e.text.history.bytes).substr(0, 6), "いち");
  EXPECT_EQ(second.Picture(), saved_screen);
  EXPECT_NE(second.Transcript().find("load: 1"), std::string::npos);
}

TEST_F(SaveGameTest, ALoadedGosubReturnsToItsCaller) {
  InProcessGame first(kToPageTwo, 3000);
  PlayAndSaveOnPageTwo(first);
  InProcessGame second("100 click 5 5\n200 click 5 5\n", 5000);
  ASSERT_TRUE(second.LoadAndPlay(1));
  EXPECT_EQ(second.e().core.vars.num[9], 1);  // `return` went back to *start's gosub
  EXPECT_EQ(second.e().core.gosub.depth, 0);
}

TEST_F(SaveGameTest, TheFileIsTheLayoutsByteImage) {
  InProcessGame first(kToPageTwo, 3000);
  PlayAndSaveOnPageTwo(first);
  const Engine& e = first.e();
  const std::string script(e.core.script.text.begin(), e.core.script.text.end());
  FileBytes expected;
  expected.I(0).I(1).I(1).S(Sjis("いち\n\\")).I(6).I(1).I(1);
  expected.I(255).I(0).I(255);  // yellow, from page 1, stored red, blue, green
  expected.S("").S("").I(1).I(0).S("");
  expected.I(8).I(16).I(23).I(16).I(26).I(26).I(26).I(28).I(0x999999).I(20);
  expected.I(0).I(0).I(640).I(480).S("");
  expected.I(1).I(1).I(0).I(0).I(0).I(0);
  expected.S("#203040").S("").S(":c;st.bmp").S("");
  expected.I(0).I(320 - 50).I(0).I(0).I(480 - 200).I(0);
  for (int i = 0; i < 256; ++i) {
    if (i == 3)
      expected.S(":c;spr.bmp").I(100).I(120).I(1);
    else
      expected.S("").I(0).I(0).I(0);
  }
  for (int i = 0; i < 200; ++i) expected.I(i == 5 ? 43 : i == 6 ? 7 : 0).S(i == 7 ? Sjis("名前") : "");
  expected.I(static_cast<int32_t>(script.find(Sjis("#00ffffに"))));
  expected.I(1).I(static_cast<int32_t>(script.find("\nmov %9")));
  expected.I(0).I(0).I(0).I(0).I(0);
  expected.S("").S("").I(-1).I(0).I(0).I(0).I(0).S("");
  expected.I(1).I(1);
  EXPECT_EQ(FirstDifference(game_.ReadBytes("save1.dat"), expected.bytes), std::string::npos);
}

// Every page of a path through the branching test game, saved while it
// waits and loaded into a fresh engine, comes back with the same screen.
TEST(SaveAnyPage, EachPageOfTheBranchingGameReloadsWithTheSameScreen) {
  TempGame game;
  game.WriteScript("0.txt", ReadSource("tests/games/choices_all/0.txt"));
  ScopedChdir in(game.dir());
  // The town, then selnum's third item: a choice, a page, a choice, a page.
  const std::string clicks = "1000 click 40 58\n2000 click 40 30\n3000 click 40 86\n4000 click 40 30\n";
  for (uint32_t stop_ms : {500u, 1500u, 2500u, 3500u}) {
    InProcessGame first(clicks, stop_ms);
    first.Play();
    ASSERT_TRUE(SaveGame(first.e(), 1));
    InProcessGame second("", 3000);
    ASSERT_TRUE(second.LoadAndPlay(1));
    EXPECT_EQ(second.Picture(), first.Picture()) << "saved at " << stop_ms << " ms";
    EXPECT_EQ(second.e().core.script.pos, first.e().core.script.pos) << stop_ms;
  }
}

// Whatever first leaves the page's mark on it, the snapshot is the state
// before that statement: later statements of the page are not in it.
TEST(SaveAnyPage, TheSnapshotIsTheStateBeforeThePagesFirstMark) {
  for (const char* first : {"br", "locate 3,2", "puttext \"あ\"", "#ff0000あ", "texton"}) {
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\ngame\n*start\nmov %1,4\n") + first + "\nmov %1,5\nclick\nend\n");
    ScopedChdir in(game.dir());
    InProcessGame g("", 1000);
    g.Play();
    ASSERT_EQ(g.e().core.vars.num[1], 5) << first;
    ASSERT_TRUE(SaveGame(g.e(), 1));
    std::string problem;
    const std::string script(g.e().core.script.text.begin(), g.e().core.script.text.end() - 1);
    const std::string file = game.ReadBytes("save1.dat");
    const auto saved =
        ParseSaveFile(std::vector<uint8_t>(file.begin(), file.end()), static_cast<uint32_t>(script.size()), &problem);
    ASSERT_TRUE(saved) << problem;
    // texton draws no text: the page stays empty up to the click.
    const bool marks = std::string(first) != "texton";
    EXPECT_EQ(saved->numbers[1], marks ? 4 : 5) << first;
    EXPECT_EQ(static_cast<size_t>(saved->position), script.find(marks ? Sjis(first) : "click")) << first;
    EXPECT_EQ(saved->red, 255) << first;
  }
}

TEST(SaveLayout, AnEmptyStateIsFourThousandFiveHundredFortyFourBytes) {
  FileFields fields;
  fields.background.clear();
  const FileBytes file = BuildSaveFile(fields);
  ASSERT_EQ(file.bytes.size(), 4544u);
  std::string problem;
  // Every string empty is a good file but for the background, which names
  // no picture; the parser itself takes it.
  EXPECT_TRUE(ParseSaveFile(file.Vector(), 100, &problem).has_value()) << problem;
}

// Counts what the layout can hold at most: every string at its limit and
// the gosub stack full.
struct LargestFile {
  size_t bytes = 0;
  void I32(int32_t&) { bytes += 4; }
  void Str(std::string&, size_t limit) { bytes += limit + 1; }
  bool Count(int32_t& n, int32_t max) {
    n = max;
    return true;
  }
  static bool Reading() { return false; }
};

TEST(SaveLayout, TheReadLimitIsTheLargestFileTheEngineWrites) {
  LargestFile largest;
  SavedGame g;
  SerializeState(largest, g);
  EXPECT_EQ(largest.bytes, kSaveFileLimit);
  // The history field holds the text window's whole store.
  EXPECT_EQ(kSavedHistoryLimit, static_cast<size_t>(kTextHistoryCapacity));
}

// What of a running game a load must not touch when it refuses a file.
std::string Fingerprint(InProcessGame& g) {
  TakeSnapshot(g.e());
  CommitSnapshot(g.e());
  const PersistState& p = g.e().persist;
  std::string out(p.snapshot.begin(), p.snapshot.begin() + static_cast<ptrdiff_t>(p.snapshot_size));
  out.append(g.Picture().begin(), g.Picture().end());
  out.append(g.e().text.text_layer.Pixels().begin(), g.e().text.text_layer.Pixels().end());
  return out;
}

TEST_F(SaveGameTest, AHostileFileShowsALoadErrorAndChangesNothing) {
  InProcessGame g(kToPageTwo, 3000);
  g.Play();
  const uint32_t length = static_cast<uint32_t>(g.e().core.script.text.size() - 1);
  const std::string good = BuildSaveFile({}).bytes;
  auto with = [](auto change) {
    FileFields f;
    change(f);
    return BuildSaveFile(f).bytes;
  };
  const struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "の形式が正しくありません。"},
      {"cut inside a number", good.substr(0, good.size() - 2), "の形式が正しくありません。"},
      {"last string without its NUL", with([](FileFields& f) {
                                        f.mp3 = "x";
                                        f.loop_mp3 = 1;
                                      }).substr(0, 4530),
       "の形式が正しくありません。"},
      {"a byte after the last field", good + "x", "の形式が正しくありません。"},
      {"random bytes", std::string(5000, '\x9c'), "の形式が正しくありません。"},
      {"position past the end", with([&](FileFields& f) { f.position = static_cast<int32_t>(length); }),
       "の形式が正しくありません。"},
      {"negative position", with([](FileFields& f) { f.position = -1; }), "の形式が正しくありません。"},
      {"gosub depth beyond the stack", with([](FileFields& f) { f.gosub_depth = 1001; }), "の形式が正しくありません。"},
      {"return position past the end", with([&](FileFields& f) { f.gosub = {static_cast<int32_t>(length) + 1}; }),
       "の形式が正しくありません。"},
      {"history longer than its store", with([](FileFields& f) { f.history = std::string(90'001, 'a'); }),
       "の形式が正しくありません。"},
      {"string variable over its cap", with([](FileFields& f) { f.string0 = std::string(kMaxStringBytes + 1, 'a'); }),
       "の形式が正しくありません。"},
      {"eleven history pages", with([](FileFields& f) { f.history_pages = 11; }), "の形式が正しくありません。"},
      {"colour component 256", with([](FileFields& f) { f.red = 256; }), "の形式が正しくありません。"},
      {"monocro component -1", with([](FileFields& f) { f.mono_blue = -1; }), "の形式が正しくありません。"},
      {"window effect 19", with([](FileFields& f) { f.window_effect = 19; }), "の形式が正しくありません。"},
      {"negative columns", with([](FileFields& f) { f.columns = -1; }), "の形式が正しくありません。"},
      {"window colour out of range", with([](FileFields& f) { f.window_color = 0x1000000; }),
       "の形式が正しくありません。"},
      {"bad background colour", with([](FileFields& f) { f.background = "#12345g"; }), "の形式が正しくありません。"},
      {"CD track 100", with([](FileFields& f) { f.cd_track = 100; }), "の形式が正しくありません。"},
      {"sprite name over 255 bytes", with([](FileFields& f) { f.sprite0 = std::string(256, 'a'); }),
       "の形式が正しくありません。"},
      {"missing sprite picture", with([](FileFields& f) { f.sprite0 = "gone.bmp"; }), "gone.bmpを開けません。"},
      {"missing window mask", with([](FileFields& f) {
         f.window_effect = 15;
         f.window_effect_mask = "gone.bmp";
       }),
       "gone.bmpを開けません。"},
      {"mask fade without a mask", with([](FileFields& f) { f.window_effect = 18; }), "ファイルを開けません。"},
      {"damaged background picture", with([](FileFields& f) { f.background = "bad.bmp"; }),
       "bad.bmpの形式が正しくありません。"},
  };
  game_.WriteBytes("bad.bmp", "BM not really");
  const std::string before = Fingerprint(g);
  for (const Case& c : cases) {
    game_.WriteBytes("save2.dat", c.bytes);
    EXPECT_FALSE(LoadGame(g.e(), 2)) << c.what;
    const std::string t = g.Transcript();
    const std::string last_box = t.substr(t.rfind("box: "));
    EXPECT_EQ(last_box.rfind("box: ロードエラー: ", 0), 0u) << c.what;
    EXPECT_NE(last_box.find(c.message), std::string::npos) << c.what << ": " << last_box;
    EXPECT_EQ(Fingerprint(g), before) << c.what;
  }
  // The same checks let a good file through.
  game_.WriteBytes("save2.dat", good);
  EXPECT_TRUE(LoadGame(g.e(), 2));
  // A save right after the load writes the page just loaded.
  ASSERT_TRUE(SaveGame(g.e(), 7));
  EXPECT_EQ(game_.ReadBytes("save7.dat"), good);
}

// The history's last line or page mark may fill its store to the last
// byte; a page that starts there saves and loads like any other.
TEST_F(SaveGameTest, AHistoryFilledToItsLastByteSavesAndLoads) {
  InProcessGame first(kToPageTwo, 3000);
  first.Play();
  Engine& e = first.e();
  ClearHistory(e);
  while (e.text.history.bytes.size() < static_cast<size_t>(kTextHistoryCapacity) - 2) AppendHistoryCell(e, 'a', 'a');
  AppendHistoryLineMark(e);
  AppendHistoryPageMark(e);
  ASSERT_EQ(e.text.history.bytes.size(), static_cast<size_t>(kTextHistoryCapacity));
  TakeSnapshot(e);
  ASSERT_TRUE(SaveGame(e, 1));
  // Loaded into a fresh engine and looked at before its next text, which
  // starts the full store over.
  InProcessGame second("", 1000);
  StartEngine(second.e());
  Reset(second.e());
  ASSERT_TRUE(LoadGame(second.e(), 1)) << second.Transcript();
  EXPECT_EQ(second.e().text.history.bytes, e.text.history.bytes);
  EXPECT_EQ(second.e().text.history.page_count, e.text.history.page_count);
}

TEST_F(SaveGameTest, AMissingSlotAndANonRegularFileAreRefused) {
  InProcessGame g(kToPageTwo, 3000);
  g.Play();
  const std::string before = Fingerprint(g);
  EXPECT_FALSE(LoadGame(g.e(), 4));
  std::filesystem::create_directory(game_.dir() / "save5.dat");
  EXPECT_FALSE(LoadGame(g.e(), 5));
  EXPECT_EQ(Fingerprint(g), before);
  EXPECT_NE(g.Transcript().find("box: ロードエラー: ファイルsave4.datを開けません。"), std::string::npos);
}

TEST_F(SaveGameTest, AFailedWriteSaysSoAndKeepsTheOldSlot) {
  InProcessGame g(kToPageTwo, 3000);
  g.Play();
  game_.WriteBytes("save3.dat", "old slot");
  // A folder in the way of the temporary file's rename: the write fails
  // after the temporary file was written.
  std::filesystem::create_directory(game_.dir() / "save6.dat");
  std::filesystem::create_directory(game_.dir() / "save6.dat" / "x");
  EXPECT_FALSE(SaveGame(g.e(), 6));
  EXPECT_NE(g.Transcript().find("box: セーブエラー: ファイルsave6.datに書き込めません。"), std::string::npos);
  EXPECT_EQ(game_.ReadBytes("save3.dat"), "old slot");
  // No temporary file is left behind, and the game can still save.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game_.dir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 4u);  // 0.txt, spr.bmp, st.bmp, save3.dat
  EXPECT_TRUE(SaveGame(g.e(), 3));
  EXPECT_NE(game_.ReadBytes("save3.dat"), "old slot");
}

}  // namespace
}  // namespace velq::test
