// Loading the script again in place: at a wait for the player the game
// goes back to the start of its page in the new script, with the state the
// page began with; a script that cannot be loaded shows its error with its
// place and the old one plays on.
#include "shell/reload.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check/script_check.h"
#include "core/core_state.h"
#include "core/engine.h"
#include "platform/encoding.h"
#include "shell/shell.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// Runs `at_wait` when the engine starts its `nth` wait for the player (the
// first is 1), and keeps the boxes with the places they name.
class ReloadPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) override {
    if (++waits == nth && at_wait) at_wait();
    HeadlessPlatform::BeginPlayerWait(kind, advance);
  }
  void MessageBoxAt(std::string_view caption, std::string_view text, std::string_view place) override {
    places.push_back(Utf8FromSjis(place));
    HeadlessPlatform::MessageBoxAt(caption, text, place);
  }
  int waits = 0, nth = 0;
  std::function<void()> at_wait;
  std::vector<std::string> places;
};

const std::string kHead = "*define\ngame\n*start\n一ページ目。\\\n*scene\ninc %1\n";
// Three waits before the last page: the first page's end, the @ inside the
// second page, its end after %1 went up within it.
const std::string kOld = kHead + "二ページ目です。%1@\ninc %1\n続き%1\\\n三ページ目。\\\nend\n";

struct ReloadCase {
  const char* name;
  std::string script;               // what 0.txt holds when the reload comes, at the third wait
  std::vector<std::string> texts;   // every text line shown
  std::vector<std::string> boxes;   // caption: message
  std::vector<std::string> places;  // the place under each box
  std::vector<std::string> notices;
};

void PrintTo(const ReloadCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<std::string> kBefore = {"一ページ目。\\", "二ページ目です。１@", "続き２\\"};

std::vector<std::string> Then(std::vector<std::string> more) {
  std::vector<std::string> all = kBefore;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

std::vector<ReloadCase> Cases() {
  const std::string notice = "スクリプトを読み込み直しました。";
  return {
      // The lines from the label to the page match: the page itself is
      // played again as edited, from its first state (%1 back to 1).
      {"EditedPageAtItsOffset",
       kHead + "二ページ目です。%1@\ninc %1\n続きを直した%1\\\n三ページ目を直しました。\\\nend\n",
       Then({"二ページ目です。１@", "続きを直した２\\", "三ページ目を直しました。\\"}),
       {},
       {},
       {notice}},
      // A line was added between the label and the page: from the label.
      {"LinesBeforeThePageChanged",
       "*define\ngame\n*start\n一ページ目。\\\n*scene\nmov %2, 1\ninc %1\n二ページ目です。%1@\ninc %1\n続き%1\\\n"
       "三ページ目。\\\nend\n",
       Then({"二ページ目です。２@", "続き３\\", "三ページ目。\\"}),
       {},
       {},
       {notice}},
      // Scripts that cannot replace the old one: the old page plays on.
      {"DuplicateLabel",
       kOld + "*Scene\n",
       Then({"三ページ目。\\"}),
       {"エラー: ラベル*sceneの多重定義です。"},
       {"0.txt 12行目"},
       {}},
      {"ThePagesLabelIsGone",
       "*define\ngame\n*start\n一ページ目。\\\n*other\nend\n",
       Then({"三ページ目。\\"}),
       {"ラベルエラー: ラベル*sceneは存在しません"},
       {"0.txt 7行目"},
       {}},
      {"ParameterTheGameCannotRead",
       kHead + "二ページ目です。%1@\nmov %1, ?\n続き%1\\\n三ページ目。\\\nend\n",
       Then({"三ページ目。\\"}),
       {"構文エラー: 数字がくるべきところに数字がありません。"},
       {"0.txt 8行目"},
       {}},
  };
}

class ReloadTest : public testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadTest, GoesBackToThePageStartOrKeepsTheOldScript) {
  const ReloadCase& c = GetParam();
  TempGame game;
  game.WriteScript("0.txt", kOld);
  ReloadPlatform* platform = nullptr;
  EngineFixture fixture("1000 advance\n2000 advance\n3000 advance\n4000 advance\n5000 advance\n6000 advance\n",
                        std::nullopt, [&](HeadlessOptions o, std::vector<InputEvent> events, GlyphRenderer& g) {
                          auto made = std::make_unique<ReloadPlatform>(o, std::move(events), g);
                          platform = made.get();
                          return made;
                        });
  Engine& e = fixture.engine();
  e.shell.vet_reloaded_script = FirstStopOfGameScript;
  platform->nth = 3;
  platform->at_wait = [&] {
    game.WriteScript("0.txt", c.script);
    platform->PostMessage(Message{MessageKind::kControl, 0, 0, static_cast<uint32_t>(Control::kReload)});
  };
  ScopedChdir in(game.dir());
  EXPECT_EQ(EngineRun(e), ExitReason::kEnd);
  RunResult r;
  r.transcript = fixture.Transcript();
  EXPECT_EQ(r.Lines("text"), c.texts);
  EXPECT_EQ(r.Lines("box"), c.boxes);
  EXPECT_EQ(platform->places, c.places);
  EXPECT_EQ(r.Lines("notice"), c.notices);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReloadTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A page inside a subroutine: the return position moves to the new script
// too, so the caller goes on as it now reads.
TEST(Reload, TheGosubStackMovesWithThePage) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\ngosub *sub\n戻りました。\\\nend\n*sub\nサブです。\\\nreturn\n");
  ReloadPlatform* platform = nullptr;
  EngineFixture fixture("1000 advance\n2000 advance\n3000 advance\n", std::nullopt,
                        [&](HeadlessOptions o, std::vector<InputEvent> events, GlyphRenderer& g) {
                          auto made = std::make_unique<ReloadPlatform>(o, std::move(events), g);
                          platform = made.get();
                          return made;
                        });
  platform->nth = 1;
  platform->at_wait = [&] {
    game.WriteScript("0.txt", "*define\ngame\n*start\ngosub *sub\n戻った。\\\nend\n*sub\nサブを直した。\\\nreturn\n");
    platform->PostMessage(Message{MessageKind::kControl, 0, 0, static_cast<uint32_t>(Control::kReload)});
  };
  ScopedChdir in(game.dir());
  EXPECT_EQ(EngineRun(fixture.engine()), ExitReason::kEnd);
  RunResult r;
  r.transcript = fixture.Transcript();
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"サブです。\\", "サブを直した。\\", "戻った。\\"}));
}

// The page's place: its label, and how far after it, found again.
TEST(MoveScriptPosition, SameLabelSameOffsetWhenTheLinesMatch) {
  auto image = [](const std::string& text) {
    ScriptImage s;
    s.text.assign(text.begin(), text.end());
    s.text.push_back('\0');
    return s;
  };
  auto labels = [](std::vector<LabelEntry> entries) {
    LabelTable t;
    t.count = static_cast<int32_t>(entries.size());
    t.entries = std::move(entries);
    return t;
  };
  const ScriptImage old_script = image("head\n*a\nx\ny\n*b\nz\n");
  const LabelTable old_labels = labels({{8, "a"}, {15, "b"}});
  std::string missing;
  // *a moved down by three bytes, its lines the same.
  const ScriptImage moved = image("new\nhead\n*a\nx\ny\n*b\nz\n");
  const LabelTable moved_labels = labels({{12, "a"}, {19, "b"}});
  EXPECT_EQ(MoveScriptPosition(old_script, old_labels, moved, moved_labels, 12, &missing), 16u);  // y
  EXPECT_EQ(MoveScriptPosition(old_script, old_labels, moved, moved_labels, 0, &missing), 0u);    // before *a
  // A line changed between *a and the place: at *a.
  const ScriptImage edited = image("head\n*a\nX\ny\n*b\nz\n");
  EXPECT_EQ(MoveScriptPosition(old_script, old_labels, edited, old_labels, 12, &missing), 8u);
  // *b gone.
  const ScriptImage gone = image("head\n*a\nx\ny\n");
  EXPECT_EQ(MoveScriptPosition(old_script, old_labels, gone, labels({{8, "a"}}), 16, &missing), std::nullopt);
  EXPECT_EQ(missing, "b");
  // A new script too short for the offset: at the label.
  const ScriptImage short_one = image("head\n*a\n");
  EXPECT_EQ(MoveScriptPosition(old_script, old_labels, short_one, labels({{8, "a"}}), 12, &missing), 8u);
}

}  // namespace
}  // namespace velq::test
