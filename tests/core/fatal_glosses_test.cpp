// The English glosses standard error adds to a fatal error: one table, the
// script reference's list of errors written from the same rows, and the
// values a message carries carried into its gloss.
#include "core/fatal_glosses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "core_test_support.h"
#include "platform/encoding.h"

namespace velq::test {
namespace {

using Row = std::tuple<std::string, std::string, std::string>;  // title, message, gloss

std::string Trim(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  const size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The "Errors by title" section: a bold title, then a table of message and
// gloss for it.
std::set<Row> ReferenceRows() {
  std::ifstream in(std::string(VELQ_SOURCE_DIR) + "/docs/script-reference.md");
  EXPECT_TRUE(in.good());
  std::set<Row> rows;
  std::string line, title;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) inside = line == "## Errors by title";
    if (!inside) continue;
    if (line.starts_with("**")) title = line.substr(2, line.find("**", 2) - 2);
    if (!line.starts_with("| ") || line.starts_with("| Message |")) continue;
    const size_t bar = line.find(" | ", 2);
    EXPECT_NE(bar, std::string::npos) << line;
    const std::string message = Trim(line.substr(2, bar - 2));
    const std::string gloss = Trim(line.substr(bar + 3, line.size() - bar - 3 - 2));
    EXPECT_TRUE(rows.emplace(title, message, gloss).second) << "listed twice: " << line;
  }
  return rows;
}

TEST(FatalGlossesTest, TheReferenceListsEveryMessageWithTheGlossOfTheTable) {
  std::set<Row> table;
  for (const FatalGloss& row : FatalGlosses())
    EXPECT_TRUE(table.emplace(std::string(row.title), std::string(row.message), std::string(row.gloss)).second)
        << "twice in the table: " << row.message;
  const std::set<Row> reference = ReferenceRows();
  for (const Row& row : table)
    EXPECT_TRUE(reference.count(row)) << "not in the reference as the table has it: " << std::get<0>(row) << " / "
                                      << std::get<1>(row) << " / " << std::get<2>(row);
  for (const Row& row : reference)
    EXPECT_TRUE(table.count(row)) << "in the reference but not in the table: " << std::get<0>(row) << " / "
                                  << std::get<1>(row) << " / " << std::get<2>(row);
}

struct GlossCase {
  const char* title;
  std::string message;
  const char* gloss;
};

TEST(FatalGlossesTest, TheValuesAMessageCarriesGoIntoItsGloss) {
  const GlossCase cases[] = {
      {"構文エラー", "不正な命令\"hello\"です。", "unknown command \"hello\""},
      {"構文エラー", "変数番号-1は範囲外です（0～4095）。", "variable number -1 outside 0-4095"},
      {"構文エラー", "movの第一引数は数字／文字変数です。",
       "the first parameter of mov must be a numeric or string variable"},
      {"構文エラー", "clickposの第ニ引数は数字変数です。",
       "the second parameter of clickpos must be a numeric variable"},
      {"ラベルエラー", "ラベル*Fooは存在しません", "no label *Foo"},
      {"エラー", "2.txtの7行目の文字U+1F600はShift-JISで表せません。",
       "2.txt, line 7: the character U+1F600 has no Shift-JIS form"},
      {"ロードエラー", "ファイルbg.bmpを開けません。", "cannot open the file bg.bmp"},
      {"エラー", "ファイルbg.bmpを開けません。", "cannot read the script file bg.bmp"},
      // Not a message of the system, or one under another title: no gloss.
      {"エラー", "テスト", ""},
      {"構文エラー", "ファイルbg.bmpを開けません。", ""},
      {"構文エラー", "変数番号xは範囲外です（0～4095）。", ""},
  };
  for (const GlossCase& c : cases) EXPECT_EQ(GlossFatal(Sjis(c.title), Sjis(c.message)), c.gloss) << c.message;
}

// The box a window shows: the message, and under it where it happened.
class BoxPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void MessageBoxAt(std::string_view caption, std::string_view text, std::string_view place) override {
    boxes.push_back(Utf8FromSjis(text) + "|" + Utf8FromSjis(place));
    HeadlessPlatform::MessageBoxAt(caption, text, place);
  }
  std::vector<std::string> boxes;
};

TEST(FatalGlossesTest, TheErrorBoxShowsThePlaceUnderTheMessage) {
  BoxPlatform* platform = nullptr;
  EngineFixture fixture("", std::nullopt, [&](HeadlessOptions o, std::vector<InputEvent> events, GlyphRenderer& g) {
    auto made = std::make_unique<BoxPlatform>(o, std::move(events), g);
    platform = made.get();
    return made;
  });
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\n\nmov %1, 1\nhello\n");
  ScopedChdir in(game.dir());
  Engine& e = fixture.engine();
  const std::string fatal = fixture.FatalOf([&] {
    ResetCoreAtEngineStart(e);
    LoadScript(e);
    ScanLabels(e);
    RunInterpreter(e, RunMode::kDefine);
    ResetCoreForPlay(e);
    JumpToLabel(e, "start");
    RunInterpreter(e, RunMode::kGame);
  });
  EXPECT_EQ(fatal, "構文エラー: 不正な命令\"hello\"です。");
  EXPECT_EQ(platform->boxes, std::vector<std::string>{"不正な命令\"hello\"です。|0.txt 6行目"});
  // The transcript's box line stays the message alone.
  RunResult r;
  r.transcript = fixture.Transcript();
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{fatal});
}

// A window's box holds both, the place on a line of its own after a gap.
TEST(FatalGlossesTest, AWindowBoxHoldsTheMessageAndThePlace) {
  struct Shown : Dialogs {
    void MessageBoxOk(std::string_view caption, std::string_view text) override {
      shown = std::string(caption) + ":" + std::string(text);
    }
    bool MessageBoxYesNo(std::string_view, std::string_view) override { return true; }
    std::string RunInputDialog(const InputDialogRequest&, const InputCheck&) override { return {}; }
    std::string shown;
  } box;
  box.MessageBoxAt("T", "message", "0.txt 18");
  EXPECT_EQ(box.shown, "T:message\n\n0.txt 18");
  box.MessageBoxAt("T", "message", "");
  EXPECT_EQ(box.shown, "T:message");
}

}  // namespace
}  // namespace velq::test
