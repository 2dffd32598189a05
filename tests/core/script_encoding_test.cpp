// Which script files are read as UTF-8: short and long texts in both
// encodings, those whose bytes are valid both ways above all. A Shift-JIS
// file must never be taken for UTF-8; a UTF-8 one should not be taken for
// Shift-JIS just because its bytes happen to be valid there too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"

namespace velq::test {
namespace {

struct JudgeCase {
  const char* name;
  std::string bytes;  // the file as it is on disk
  bool utf8;
};

void PrintTo(const JudgeCase& c, std::ostream* out) {
  *out << c.name;
}

// `line` `count` times between a define block and an end.
std::string LongScript(const std::string& line, int count) {
  std::string script = "*define\ncaption \"game\"\ngame\n*start\n";
  for (int i = 0; i < count; ++i) script += line + "\n";
  return script + "end\n";
}

// Japanese text of every kind, as a game's script holds it.
const std::string kStory =
    "「こんにちは」\\\n彼女は窓の外を見て、「明日も晴れるといいね」と言った。@\n"
    "選択肢を選んでください。\\\nカタカナ、漢字、１２３、ＡＢＣ…※\\\n";

std::vector<JudgeCase> JudgeCases() {
  const std::string utf8_story = LongScript(kStory, 40);
  return {
      // Short UTF-8 whose bytes are CP932 text too (mojibake such as
      // "縺薙ｓ縺ｫ縺｡縺ｯ"), with and without a line end.
      {"utf8_greeting", "こんにちは、世界", true},
      {"utf8_quoted_page_wait", "「こんにちは」\\", true},
      {"utf8_greeting_line", "こんにちは\n", true},
      {"utf8_two_kanji", "*start\n東京\\\n", true},
      {"utf8_kanji_only", "世界\n", true},
      // Long UTF-8: not CP932 at all, and CP932 too.
      {"utf8_long_story", utf8_story, true},
      {"utf8_long_valid_both_ways", LongScript("「こんにちは」\\", 300), true},
      // Shift-JIS, long and short: never UTF-8.
      {"sjis_long_story", Sjis(utf8_story), false},
      {"sjis_greeting", Sjis("こんにちは、世界\n"), false},
      // Real Shift-JIS text whose bytes are UTF-8 too: half-width katakana
      // pairs (read in UTF-8 as Latin letters CP932 has not, or Cyrillic)
      // and second-level kanji before a character whose second byte is
      // ASCII (read in UTF-8 as a rare kanji and a letter).
      {"sjis_half_width_minus", Sjis("ﾏｲﾅｽ\n"), false},
      {"sjis_half_width_miss", Sjis("ﾐｽ\\\n"), false},
      {"sjis_wei_army", Sjis("魏軍\n"), false},
      {"sjis_shu_camp", Sjis("蜀陣@\n"), false},
      {"sjis_long_valid_both_ways", Sjis(LongScript("魏軍\\\nﾐｽ\\\nﾏｲﾅｽ@", 200)), false},
      // A Shift-JIS line pasted into a UTF-8 file, and the other way round.
      {"utf8_with_a_sjis_line", LongScript(kStory + Sjis("日本語の行です。\\") + "\n" + kStory, 2), true},
      {"sjis_with_a_utf8_line", Sjis(LongScript(kStory, 4)) + "こんにちは\n", false},
      {"half_and_half", "こんにちは\n" + Sjis("日本語\n") + "世界です\n" + Sjis("漢字\n"), false},
      // Lines are counted once each, however many runs of non-ASCII they
      // hold and wherever on the line the first one starts; CR LF lines and
      // a last line without its LF count as any other.
      {"utf8_lines_with_two_runs_are_fewer",
       "mov %0, 1 ; こんにちは a 世界\n" + std::string("b です c 日本\n") + Sjis("日本語\n日本語\n日本語\n"), false},
      {"utf8_crlf_lines_after_ascii", "mov %0, 1 ; こんにちは\r\n" + std::string("; 世界です\r\n") + Sjis("漢字\r\n"),
       true},
      {"utf8_last_line_without_lf", Sjis("漢字\n") + "こんにちは\nさようなら", true},
      {"sjis_last_line_without_lf", "こんにちは\n" + Sjis("漢字\n日本語"), false},
      {"ascii", "*define\ngame\n*start\nend\n", false},
      {"bom", std::string(kUtf8Bom) + "*define\ngame\n", true},
  };
}

class ScriptJudgeTest : public testing::TestWithParam<JudgeCase> {};

TEST_P(ScriptJudgeTest, ReadsTheFileInTheEncodingItsTextIsOrdinaryIn) {
  const JudgeCase& c = GetParam();
  EXPECT_EQ(IsUtf8Script(c.bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Files, ScriptJudgeTest, testing::ValuesIn(JudgeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velq::test
