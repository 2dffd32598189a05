// Every script error of the interpreter core, each from a small script, with
// the exact title and message of the fatal line.
#include <string>

#include "core/fatal_glosses.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

// One row of the table: a whole script and the single fatal line it must end with. The name
// becomes part of a GoogleTest test name, so it must be unique among the rows and use only
// letters, digits and underscores.
struct FatalCase {
  const char* name;
  std::string script;
  std::string fatal;  // "title: message", UTF-8
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FatalCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Game(const std::string& body) {
  return "*define\ngame\n*start\n" + body + "\n";
}
// The body runs in the define phase. The game and *start that follow complete the script, so a
// body that wrongly passes reaches end and gives kEnd instead of the expected kFatal.
std::string Define(const std::string& body) {
  return "*define\n" + body + "\ngame\n*start\nend\n";
}

// The count includes *define and *start, so the loop adds count - 2 more. Labels(5001) writes *l0
// to *l4998, 4999 labels, which with the two fixed ones is one more than the 5000 the message
// names.
std::string Labels(int count) {
  std::string s = "*define\ngame\n*start\nend\n";
  for (int i = 0; i < count - 2; ++i) s += "*l" + std::to_string(i) + "\n";
  return s;
}

// A script that makes `calls` nested gosub calls and then ends.
std::string Nested(int calls) {
  // The first pass falls into *deeper from above, so it is no gosub, and %1 is always one more
  // than the calls made so far. With calls = 1 the first pass has %1 = 1 and calls, the second has
  // %1 = 2 and ends. Nothing returns, so the depth is still the full number of calls at the end.
  return Game("mov %1, 0\n*deeper\ninc %1\nif %1 > " + std::to_string(calls) + " end\ngosub *deeper");
}

const std::vector<FatalCase>& Cases() {
  // Rows for limits sit just past the edge: 504 bytes of text where 503 fit, and variable 4096
  // where 4095 is the last. The pair of missing_label rows shows that a bare label is folded to
  // lower case while a quoted one keeps its spelling. In rnd2_wrapped_range the bounds span
  // 4294967296 values, a count that is 0 in 32 bits, so the expected message is the one for an
  // empty range.
  static const std::vector<FatalCase> cases = {
      // Labels and the image.
      {"duplicate_label", "*define\ngame\n*Start\n*start\nend\n", "エラー: ラベル*startの多重定義です。"},
      {"label_5001", Labels(5001), "エラー: ラベルが5000を超えました。"},
      {"missing_label_folded", Game("goto *Foo"), "ラベルエラー: ラベル*fooは存在しません"},
      {"missing_label_as_written", Game("goto \"*Foo\""), "ラベルエラー: ラベル*Fooは存在しません"},
      {"no_define", "*start\nend\n", "ラベルエラー: ラベル*defineは存在しません"},
      // Readers.
      {"token_too_long", Game(std::string(255, 'a')), "命令エラー: 長すぎるトークンです:" + std::string(255, 'a')},
      {"no_number", Game("mov %1, ?"), "構文エラー: 数字がくるべきところに数字がありません。"},
      {"unknown_number_alias", Game("mov %1, nosuch"), "構文エラー: 数字がくるべきところに数字がありません。"},
      {"number_too_long", Game("mov %1, 1234567890123456789"), "構文エラー: 数字が長すぎます。:1234567890123456789"},
      {"string_with_newline", Game("mov $1, \"abc\nend"), "構文エラー: 文字列中に改行が有ります。"},
      {"string_at_end_of_script", "*define\ngame\n*start\nmov $1, \"abc", "構文エラー: 文字列中に改行が有ります。"},
      {"string_too_long", Game("mov $1, \"" + std::string(255, 'x') + "\""),
       "構文エラー: 文字列が長すぎます。:" + std::string(255, 'x')},
      {"no_string", Game("mov $1, 5"), "構文エラー: 文字列が来るべきところに文字列がありません。"},
      {"label_string_without_star", Game("goto \"next\""),
       "実行時エラー: ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"},
      {"no_label", Game("goto next"), "構文エラー: ラベル名が来るべきところにラベル名が来ませんでした。"},
      {"no_comma", Game("mov %1 5"), "構文エラー: コンマが必要なところにコンマが有りません。"},
      {"variable_out_of_range", Game("mov %4096, 1"), "構文エラー: 変数番号4096は範囲外です（0～4095）。"},
      {"negative_variable", Game("mov $-1, \"a\""), "構文エラー: 変数番号-1は範囲外です（0～4095）。"},
      {"variable_out_of_range_in_text", Game("点%5000"), "構文エラー: 変数番号5000は範囲外です（0～4095）。"},
      // Main loop and dispatcher.
      {"end_of_script", Game("mov %1, 1"), "スクリプトエラー: ファイルの終端に達しました。"},
      {"text_in_define", Define("テスト"), "定義ブロックエラー: *defineブロックには、表示文はおけません。"},
      {"percent_without_number", Game("１００%"), "構文エラー: 数字がくるべきところに数字がありません。"},
      {"text_too_long", Game(std::string(504, '1')), "構文エラー: 表示文が長すぎます（503バイトまで）。"},
      {"unknown_command", Game("Hello"), "構文エラー: 不正な命令\"hello\"です。"},
      {"game_only_in_define", Define("bg black"), "構文エラー: 不正な命令\"bg\"です。"},
      {"define_only_in_game", Game("effect 2,10,500"), "構文エラー: 不正な命令\"effect\"です。"},
      // Variables and arithmetic.
      {"mov_target", Game("mov 1, 2"), "構文エラー: movの第一引数は数字／文字変数です。"},
      {"add_target", Game("add 1, 2"), "構文エラー: addの第一引数は数字／文字変数です。"},
      {"sub_target", Game("sub $1, 2"), "構文エラー: subの第一引数は数字変数です。"},
      {"inc_target", Game("inc $1"), "構文エラー: incの引数は数字変数です。"},
      {"dec_target", Game("dec 1"), "構文エラー: decの引数は数字変数です。"},
      {"mul_target", Game("mul $1, 2"), "構文エラー: mulの第一引数は数字変数です。"},
      {"div_target", Game("div $1, 2"), "構文エラー: divの第一引数は数字変数です。"},
      {"mod_target", Game("mod $1, 2"), "構文エラー: modの第一引数は数字変数です。"},
      {"rnd_target", Game("rnd $1, 2"), "構文エラー: rndの第一引数は数字変数です。"},
      {"rnd2_target", Game("rnd2 $1, 2, 3"), "構文エラー: rnd2の第一引数は数字変数です。"},
      {"len_target", Game("len $1, \"a\""), "構文エラー: lenの第一引数は数字変数です。"},
      {"cmp_target", Game("cmp $1, \"a\", \"b\""), "構文エラー: cmpの第一引数は数字変数です。"},
      {"getreg_target", Game("getreg %1, \"a\", \"b\""), "構文エラー: getregの第一引数は文字変数です。"},
      {"getini_target", Game("getini %1, \"a\", \"b\", \"c\""), "構文エラー: getiniの第一引数は文字変数です。"},
      {"div_by_zero", Game("mov %1, 5 : div %1, 0"), "０除算エラー: ０で除算しました。"},
      {"mod_by_zero", Game("mod %1, 0"), "０除算エラー: ０で剰余演算しました。"},
      {"rnd_zero", Game("rnd %1, 0"), "０除算エラー: rndの範囲が０です。"},
      {"rnd2_empty_range", Game("rnd2 %1, 0, -1"), "０除算エラー: rnd2の範囲が空です。"},
      {"rnd2_wrapped_range", Game("rnd2 %1, -2147483648, 2147483647"), "０除算エラー: rnd2の範囲が空です。"},
      {"numalias_duplicate", Define("numalias SCORE, 0\nnumalias score, 1"),
       "エラー: 数字エイリアスscoreが二重定義されています。"},
      {"stralias_duplicate", Define("stralias who, \"a\"\nstralias WHO, \"b\""),
       "エラー: 文字列エイリアスwhoが二重定義されています。"},
      // Flow control.
      {"gosub_overflow", Nested(1001), "スタックエラー: gosub文のせいでスタックが溢れました。"},
      {"return_without_gosub", Game("return"), "スタックエラー: returnとgosub文が正しく対応していません。"},
      {"skip_past_end", Game("skip 5"), "構文エラー: SKIPがスクリプトの範囲を飛び出しました。"},
      {"skip_before_first_line", "*define\nskip -1\n", "構文エラー: SKIPがスクリプトの範囲を飛び出しました。"},
      {"skip_to_first_line", "*define\ngame\n*start\nskip -4\n",
       "構文エラー: SKIPがスクリプトの範囲を飛び出しました。"},
      {"if_bang", Game("if %1 ! 2 end"), "エラー: if条件式が間違っています。"},
      {"if_no_operator", Game("if %1 2 end"), "エラー: if条件式が間違っています。"},
      {"if_f_word", "*define\nnumalias flag, 1\ngame\n*start\nif flag == 1 end\n",
       "エラー: if条件式が間違っています。"},
      {"fchk_in_define", Define("if fchk \"op.bmp\" goto *start"),
       "エラー: fchk条件式は、定義ブロックでは使えません。"},
  };
  return cases;
}

// Holds no state: each test makes its own CoreRun, so no variables, labels or transcript carry
// over from one script to the next. The plain tests below can share the suite name because the
// parameterized ones are registered under the Core/ prefix.
class FatalMessageTest : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalMessageTest, ReportsExactMessage) {
  CoreRun run;
  // A script that returns without an exit gives nullopt, which fails here just as a wrong reason
  // does.
  EXPECT_EQ(run.Run(GetParam().script), ExitReason::kFatal);
  EXPECT_EQ(run.Fatal(), GetParam().fatal);
  // The box shows the same caption and text before the run ends.
  auto boxes = run.Lines("box");
  // Must be an ASSERT, since back() on an empty vector is undefined.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), GetParam().fatal);
  // Standard error glosses it in English from the one table of messages.
  const std::string fatal = GetParam().fatal;
  // The first ": " ends the title. For a title of エラー, 9 bytes in UTF-8, the colon is at 9 and the
  // message starts at 11. A later colon stays in the message, as in the row for a token that is
  // too long.
  const size_t colon = fatal.find(": ");
  // An empty gloss means the table has no row for this title and message together, so a new fatal
  // message needs its gloss too. Both halves go in as Shift-JIS.
  EXPECT_NE(GlossFatal(Sjis(fatal.substr(0, colon)), Sjis(fatal.substr(colon + 2))), "") << fatal;
}

INSTANTIATE_TEST_SUITE_P(Core, FatalMessageTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST(FatalMessageTest, TheBoxComesFirstThenEverySoundStopsAtOnce) {
  CoreRun run;
  SoundState& sound = run.engine().sound;
  // Everything checked below starts out non-zero or true, so the values after the call can only
  // come from FatalError.
  sound.loop_cd = sound.loop_midi = sound.loop_wave = sound.loop_mp3 = 1;
  sound.cd_fade_time_ms = 1000;
  sound.movie_temp_file = true;
  // No script is loaded: FatalError is called directly, and Guard turns the exception it throws
  // into the reason.
  EXPECT_EQ(run.Guard([&] { FatalError(run.engine(), Sjis("エラー"), Sjis("テスト")); }), ExitReason::kFatal);
  EXPECT_EQ(run.Lines("box"), std::vector<std::string>{"エラー: テスト"});
  EXPECT_EQ(sound.cd_fade_time_ms, 0);
  EXPECT_EQ(sound.loop_cd + sound.loop_midi + sound.loop_wave + sound.loop_mp3, 0);
  EXPECT_FALSE(sound.movie_temp_file);
}

// The passing side of the limit whose failing side is the gosub_overflow row, with 1001 calls.
TEST(FatalMessageTest, NestingOf1000GosubsSucceeds) {
  CoreRun run;
  EXPECT_EQ(run.Run(Nested(1000)), ExitReason::kEnd);
  EXPECT_EQ(run.core().gosub.depth, 1000);
}

TEST(FatalMessageTest, AliasTablesHold4096Names) {
  for (const char* kind : {"numalias", "stralias"}) {
    std::string define = "*define\n";
    // The names a0 to a4096 are 4097 different ones, so the last must fail for lack of room and
    // not as a duplicate. The first letter of the kind selects a number or a string as the value.
    for (int i = 0; i < 4097; ++i)
      define += std::string(kind) + " a" + std::to_string(i) + (kind[0] == 'n' ? ", 1\n" : ", \"v\"\n");
    define += "game\n*start\nend\n";
    CoreRun run;
    EXPECT_EQ(run.Run(define), ExitReason::kFatal);
    EXPECT_EQ(run.Fatal(),
              kind[0] == 'n' ? "エラー: 数字エイリアスが多すぎます。" : "エラー: 文字列エイリアスが多すぎます。");
    // The refused name must not have been stored: the table still holds exactly 4096.
    EXPECT_EQ(kind[0] == 'n' ? run.core().vars.num_aliases.size() : run.core().vars.str_aliases.size(), 4096u);
  }
}

}  // namespace
}  // namespace velq::test
