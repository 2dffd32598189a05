// The input dialogs: every rule an entry is held to, the number an entry
// gives, and the headless dialog answered by queued `type` lines.
#include <gtest/gtest.h>

#include <climits>

#include "platform/encoding.h"
#include "support/test_game.h"
#include "text/input_entry.h"

namespace velq::test {
namespace {

// Holds dialog entries to their rules at two levels. The table tests pass single entries to
// CheckInputEntry and EntryValue, while the dialog tests play whole scripts headless and read the
// transcript. The two runs of kGame depend on order: its three prompts take the queued `type`
// lines in turn, and a refused line leaves the same prompt open for the next one.
TEST(InputEntry, EveryRule) {
  const InputRules number{true, -1, false};
  const InputRules ten{false, 10, false};
  const InputRules wide{false, 20, true};
  const InputRules unbounded{false, 0, false};
  const char* const kNumber = "数値を入力してください。";
  const char* const kEmpty = "文字列を入力してください。";
  const char* const kLong = "文字列が長すぎます。";
  const char* const kWide = "全て全角文字で入力してください。";
  struct Case {
    const InputRules& rules;
    std::string entry;    // UTF-8
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {number, "123", nullptr},
      {number, "-12", nullptr},
      {number, "", nullptr},
      {number, "-", nullptr},
      {number, "1-2", kNumber},
      {number, "+5", kNumber},
      {number, "12a", kNumber},
      {number, "１２", kNumber},
      {ten, "", kEmpty},
      {ten, "abcdefghij", nullptr},
      {ten, "abcdefghijk", kLong},
      {ten, "あいうえお", nullptr},  // ten bytes
      {ten, "あいうえおa", kLong},
      {wide, "あいう", nullptr},
      {wide, "あaい", kWide},
      {wide, "ab", kWide},
      {wide, "あいa", kWide},                       // a lone byte at the end
      {unbounded, std::string(300, 'x'), nullptr},  // only 255 bytes are read, and no limit below 1
      {ten, std::string(250, ' ') + "あいう", kLong},
  };
  for (const Case& c : cases) {
    // The rules work on Shift-JIS bytes, so the UTF-8 table entry is converted first. "あいうえお"
    // becomes ten bytes and just fits a limit of 10.
    const std::optional<InputRefusal> r = CheckInputEntry(c.rules, Sjis(c.entry));
    if (!c.refusal) {
      EXPECT_FALSE(r) << c.entry;
      continue;
    }
    // An ASSERT, because the next lines dereference r and an accepted entry leaves it empty.
    ASSERT_TRUE(r) << c.entry;
    EXPECT_EQ(Utf8FromSjis(r->text), c.refusal) << c.entry;
    // The caption depends on the mode alone, not on which rule refused the entry.
    EXPECT_EQ(Utf8FromSjis(r->caption), c.rules.number_mode ? "数値入力" : "文字列入力") << c.entry;
  }
}

TEST(InputEntry, NumberOfAnEntry) {
  const std::pair<const char*, int32_t> cases[] = {
      {"-12", -12}, {"", 0}, {"-", 0}, {"007", 7}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  // Values outside the int32 range saturate at its ends instead of wrapping, and an entry without
  // digits counts as 0.
  for (const auto& [entry, value] : cases) EXPECT_EQ(EntryValue(entry), value) << entry;
}

// The number is stored as typed, beyond its limits; the next command that
// clamps brings it within them.
constexpr const char* kGame = R"(*define
intlimit 1,0,10
game
*start
inputstr $0,"名前は？",10,1
inputnum %1,"年齢は？"
if %1 == -42 【制限前】
inputstr $2,"ひとこと",4,0,200,100,150,20
【$0】【$2】
mov %2,%1
if %1 == 0 & %2 == -42 【制限後】
end
)";

TEST(InputDialog, HeadlessEntriesAreCheckedInTurn) {
  TempGame game;
  game.WriteScript("0.txt", kGame);
  // The first prompt wants full-width text, so "hanako" is refused and 花子 taken. The number prompt
  // refuses "12a" and takes -42. The emoji has no Shift-JIS form, so the last prompt refuses it
  // and takes "ok". That makes three boxes and three accepted entries.
  const RunResult r =
      RunHeadless(game, {}, "0 type hanako\n0 type 花子\n0 type 12a\n0 type -42\n0 type 😀\n0 type ok\n");
  ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("input"), (std::vector<std::string>{"名前は？ -> 花子", "年齢は？ -> -42", "ひとこと -> ok"}));
  EXPECT_EQ(r.Lines("box"), (std::vector<std::string>{"文字列入力: 全て全角文字で入力してください。",
                                                      "数値入力: 数値を入力してください。",
                                                      "文字列入力: 入力できない文字が含まれています。"}));
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"【制限前】", "【花子】【ok】", "【制限後】"}));
}

TEST(InputDialog, NoQueuedEntryEndsTheRunWithStatus3) {
  TempGame game;
  game.WriteScript("0.txt", kGame);
  // Both lines are accepted, the second because number mode sets no length limit, so the third
  // prompt is the one that finds the queue empty.
  const RunResult r = RunHeadless(game, {}, "0 type 花子\n0 type 1234567890123\n");
  EXPECT_EQ(r.status, 3) << r.transcript;
  EXPECT_EQ(r.Lines("input").size(), 2u) << r.transcript;
  EXPECT_EQ(r.Lines("exit"), (std::vector<std::string>{"no input"}));
}

// Whether the transcript holds `line` ("<ms> kind: payload") whole.
bool HasLine(const RunResult& r, const std::string& line) {
  return ("\n" + r.transcript).find("\n" + line + "\n") != std::string::npos;
}

// The dialog waits for its entry as it waits for the player in the window:
// on the virtual clock, until the next `type` line comes due, and again
// after each refusal. Only an input with no `type` line left ends the run.
TEST(InputDialog, HeadlessDialogWaitsOnTheVirtualClockForTheNextEntry) {
  TempGame game;
  game.WriteScript("0.txt", kGame);
  const RunResult r = RunHeadless(game, {}, "100 type 花子\n300 type 12a\n400 type -42\n900000 type ok\n");
  ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
  for (const char* line : {"100 input: 名前は？ -> 花子", "300 box: 数値入力: 数値を入力してください。",
                           "400 input: 年齢は？ -> -42", "900000 input: ひとこと -> ok"})
    EXPECT_TRUE(HasLine(r, line)) << line << "\n" << r.transcript;
  EXPECT_EQ(r.Lines("exit"), (std::vector<std::string>{"end"}));

  // Lines still to come that hold no entry do not keep the dialog open.
  const RunResult none_left = RunHeadless(game, {}, "100 type 花子\n5000 click 1 1\n");
  EXPECT_EQ(none_left.status, 3) << none_left.transcript;
  EXPECT_TRUE(HasLine(none_left, "100 exit: no input")) << none_left.transcript;
}

// While the modal dialog is open, what the player does to the game behind
// it does nothing, in the window and headless alike: clicks, keys, the menu
// bar and the close box. Each such line is said on standard error. An
// advance is held for the next wait that takes a click, as always.
TEST(InputDialog, TheGameBehindTheDialogTakesNoInput) {
  TempGame game;
  game.WriteScript("0.txt", "*define\ngame\n*start\ninputstr $0,\"名前は？\",10,1\n【$0】@\n【次】\nend\n");
  const RunResult r = RunHeadless(game, {},
                                  "50 rclick 10 10\n60 menu 40005\n70 key enter\n80 click 20 20\n90 close\n"
                                  "95 move 30 30\n100 type 太郎\n500 click 30 30\n");
  ASSERT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{}) << r.transcript;     // no version box, no close question
  EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{}) << r.transcript;  // no system menu
  EXPECT_EQ(r.Lines("menu"), std::vector<std::string>{}) << r.transcript;
  EXPECT_TRUE(HasLine(r, "100 input: 名前は？ -> 太郎")) << r.transcript;
  EXPECT_TRUE(HasLine(r, "500 text: 【次】")) << r.transcript;
  for (const char* said : {"50 ms rclick", "60 ms menu", "70 ms key", "80 ms click", "90 ms close"})
    EXPECT_NE(r.errors.find(std::string("velquorin: the ") + said + " did nothing: an input dialog was open\n"),
              std::string::npos)
        << said << "\n"
        << r.errors;
  EXPECT_EQ(r.errors.find("95 ms move"), std::string::npos) << r.errors;  // the pointer just moves

  const RunResult advanced = RunHeadless(game, {}, "50 advance\n100 type 太郎\n");
  ASSERT_EQ(advanced.status, 0) << advanced.transcript << advanced.errors;
  EXPECT_EQ(advanced.Lines("text"), (std::vector<std::string>{"【太郎】@", "【次】"})) << advanced.transcript;
}

TEST(InputDialog, WrongVariableKindsAreFatal) {
  const std::pair<const char*, const char*> cases[] = {
      {"inputstr %0,\"a\",10,0", "構文エラー: inputstrの第一引数は文字変数です。"},
      {"inputnum $0,\"a\"", "構文エラー: inputnumの第一引数は数字変数です。"},
  };
  for (const auto& [line, fatal] : cases) {
    // A fatal error ends the run, so each case needs a game of its own.
    TempGame game;
    game.WriteScript("0.txt", std::string("*define\ngame\n*start\n") + line + "\nend\n");
    const RunResult r = RunHeadless(game);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.Lines("fatal"), (std::vector<std::string>{fatal})) << line;
  }
}

}  // namespace
}  // namespace velq::test
