// Script files saved in UTF-8 become the Shift-JIS image; Shift-JIS files
// are never touched; image positions map back to their file and line.
#include <string>
#include <vector>

#include "core/script_keys.h"
#include "core/script_lines.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

// Several lines of ordinary Japanese text: as UTF-8 it is no CP932 text.
const std::string kUtf8Game =
    "*define\ncaption \"最初のゲーム\"\ngame\n*start\nこんにちは、世界。\\\n"
    "選択肢を選んでください。\\\nend\n";

struct EncodingCase {
  const char* name;
  std::string file;       // 0.txt as it is on disk
  std::string image;      // the image before its NUL, UTF-8 (converted for the comparison); "" when fatal
  std::string fatal;      // the fatal line, or ""
  bool converted;         // the conversion is said on standard error
  std::string note = "";  // what standard error says of a line that is not UTF-8, "" for nothing
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kBrokenLine =
    "0.txt:2: 0.txtの2行目はUTF-8として正しくありません。 (read as Shift-JIS, like any other line of the file that is "
    "not UTF-8)";
const std::string kPastedLine =
    "0.txt:8: 0.txtの8行目はUTF-8として正しくありません。 (read as Shift-JIS, like any other line of the file that is "
    "not UTF-8)";

std::vector<EncodingCase> EncodingCases() {
  return {
      {"utf8_text", kUtf8Game, kUtf8Game + "\n", "", true},
      {"utf8_crlf", "*define\r\ngame\r\n*start\r\n日本語です。\r\nend\r\n",
       "*define\ngame\n*start\n日本語です。\nend\n\n", "", true},
      // Bytes that read as CP932 too are UTF-8 when that is the ordinary
      // text ("縺薙ｓ縺ｫ縺｡縺ｯ" is not), with or without a byte-order mark;
      // the mark never reaches the image.
      {"valid_both_ways", "こんにちは\n", "こんにちは\n\n", "", true},
      {"valid_both_ways_page_wait", "「こんにちは」\\", "「こんにちは」\\\n", "", true},
      {"bom_short_text", kBom + "こんにちは\n", "こんにちは\n\n", "", true},
      {"bom_ascii", kBom + "*define\ngame\n", "*define\ngame\n\n", "", true},
      // The wave dash of Linux editors is the CP932 one.
      {"wave_dash",
       kBom + "1\xE3\x80\x9C"
              "2\n",
       "1～2\n\n", "", true},
      {"ascii", "*define\ngame\n", "*define\ngame\n\n", "", false},
      {"emoji", "*define\ngame\n*start\n笑顔\xF0\x9F\x98\x80です。\nend\n", "",
       "エラー: 0.txtの4行目の文字U+1F600はShift-JISで表せません。", false},
      {"hangul", "*define\ngame\n*start\n\xEC\x95\x88\xEB\x85\x95\nend\n", "",
       "エラー: 0.txtの4行目の文字U+C548はShift-JISで表せません。", false},
      // A line that is not UTF-8 is read as the Shift-JIS it most likely
      // is (E3 81 is "縺"), and said, the rest of the file as UTF-8.
      {"bom_broken_utf8", kBom + "*define\n\xE3\x81\n", "*define\n縺\n\n", "", true, kBrokenLine},
      {"pasted_shift_jis_line", kUtf8Game + Sjis("日本語の行。\\\n") + "さようなら。\\\n",
       kUtf8Game + "日本語の行。\\\nさようなら。\\\n\n", "", true, kPastedLine},
  };
}

class ScriptEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(ScriptEncodingTest, Utf8FilesAreConvertedAndShiftJisIsLeftAlone) {
  const EncodingCase& c = GetParam();
  CoreRun run;
  run.game().WriteBytes("0.txt", c.file);
  testing::internal::CaptureStderr();
  const auto end = run.Guard([&] { run.Load(); });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.Fatal(), c.fatal);
  if (!c.fatal.empty()) return;
  ASSERT_EQ(end, std::nullopt) << run.Fatal();
  const auto& text = run.core().script.text;
  const std::string image(text.begin(), text.end() - 1);
  // Untouched files are compared byte for byte with what was written.
  EXPECT_EQ(image, c.image.empty() ? c.file + "\n" : Sjis(c.image));
  EXPECT_EQ(
      errors.find("velquorin: the script is UTF-8 (0.txt): converted to Shift-JIS on load\n") != std::string::npos,
      c.converted)
      << errors;
  if (c.note.empty())
    EXPECT_EQ(errors.find("UTF-8として"), std::string::npos) << errors;
  else
    EXPECT_NE(errors.find("velquorin: " + c.note + "\n"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Files, ScriptEncodingTest, testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every game script of the test suite, stored as Shift-JIS the way games
// ship, loads byte for byte.
TEST(ScriptEncodingTest, RealShiftJisScriptsAreNeverTouched) {
  for (const char* game : {"core_all", "choices_all", "media_all", "menus_all", "title_screen", "graphics_all"}) {
    const std::string sjis = Sjis(ReadSource(std::string("tests/games/") + game + "/0.txt"));
    ASSERT_FALSE(sjis.empty()) << game;
    CoreRun run;
    run.game().WriteBytes("0.txt", sjis);
    run.Load();
    const auto& text = run.core().script.text;
    EXPECT_EQ(std::string(text.begin(), text.end()), sjis + "\n" + '\0') << game;
  }
}

// Each file is judged on its own; the conversion is said once, however
// often definereset loads the script again.
TEST(ScriptEncodingTest, EachFileOnItsOwnAndSaidOncePerRun) {
  CoreRun run;
  const std::string more = "選択肢を選んでください。\\\nもう一度どうぞ。\\\nend\n";  // UTF-8
  run.game().WriteScript("0.txt", "*define\ngame\n*start\n日本語\n");
  run.game().WriteBytes("1.txt", more);
  testing::internal::CaptureStderr();
  run.Load();
  run.Load();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "velquorin: the script is UTF-8 (1.txt): converted to Shift-JIS on load\n");
  const auto& text = run.core().script.text;
  EXPECT_EQ(std::string(text.begin(), text.end()), Sjis("*define\ngame\n*start\n日本語\n\n" + more + "\n") + '\0');

  std::string scrambled = kUtf8Game;
  ApplyScramble(scrambled, true);
  CoreRun dat;
  dat.game().WriteBytes("velq_sec.dat", scrambled);
  testing::internal::CaptureStderr();
  dat.Load();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "velquorin: the script is UTF-8 (velq_sec.dat): converted to Shift-JIS on load\n");
  EXPECT_EQ(std::string(dat.core().script.text.begin(), dat.core().script.text.end()), Sjis(kUtf8Game + "\n") + '\0');
}

// The first line of each UTF-8 file that is not UTF-8 is noted where it
// stands in the image, and said once a run with the conversion.
TEST(ScriptEncodingTest, ALineThatIsNotUtf8IsNotedAndSaidOncePerRun) {
  CoreRun run;
  run.game().WriteScript("0.txt", "*define\ngame\n*start\n日本語\n");
  const std::string pasted = Sjis("古い行です。\\\n");
  run.game().WriteBytes("1.txt", "新しい行です。\\\nもう一行。\\\n" + pasted + pasted + "最後の行。\\\nend\n");
  testing::internal::CaptureStderr();
  run.Load();
  run.Load();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      errors,
      "velquorin: the script is UTF-8 (1.txt): converted to Shift-JIS on load\n"
      "velquorin: 1.txt:3: 1.txtの3行目はUTF-8として正しくありません。 (read as Shift-JIS, like any other line of "
      "the file that is not UTF-8)\n");
  const ScriptImage& script = run.core().script;
  ASSERT_EQ(script.encoding_notes.size(), 1u);
  const ScriptLocation where = LocateInScript(script, script.encoding_notes[0].pos);
  EXPECT_EQ(where.file, "1.txt");
  EXPECT_EQ(where.line, 3u);
  EXPECT_EQ(std::string(script.text.begin() + script.encoding_notes[0].pos, script.text.end() - 1),
            Sjis("古い行です。\\\n古い行です。\\\n最後の行。\\\nend\n\n"));
}

// The limit counts the Shift-JIS text a UTF-8 file becomes: a file larger
// than the image whose text fits loads, one whose text does not is fatal,
// and a file too large to be that text is refused unread.
TEST(ScriptEncodingTest, TheSizeLimitCountsTheConvertedText) {
  const auto file_of = [](size_t characters) {
    std::string file = kBom;
    for (size_t i = 0; i < characters; ++i) file += "あ";
    return file;
  };
  const size_t most = (kScriptCapacity - 2) / 2;  // two bytes each, the LF, below the capacity
  CoreRun fits;
  fits.game().WriteBytes("0.txt", file_of(most));  // 7.5 MiB of UTF-8
  testing::internal::CaptureStderr();
  EXPECT_EQ(fits.Guard([&] { fits.Load(); }), std::nullopt);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(fits.core().script.text.size(), 2 * most + 2);  // the LF and the NUL
  for (const std::string& file : {file_of(most + 1), file_of(most) + std::string(kScriptCapacity, 'x')}) {
    CoreRun run;
    run.game().WriteBytes("0.txt", file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.Guard([&] { run.Load(); }), ExitReason::kFatal);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.Fatal(), "エラー: シナリオが長すぎます。");
  }
}

TEST(ScriptLocationTest, PositionsMapToTheirFileAndLine) {
  CoreRun run;
  run.game().WriteBytes("0.txt", "a\nbb\n");  // image: a \n bb \n \n
  run.game().WriteBytes("2.txt", "c\nd");     // then:  c \n d \n
  run.game().WriteBytes("3.txt", "");         // then:  \n
  run.Load();
  struct Case {
    uint32_t pos;
    const char* file;
    uint32_t line;
  };
  for (const Case& c : std::vector<Case>{{0, "0.txt", 1},
                                         {1, "0.txt", 1},
                                         {2, "0.txt", 2},
                                         {4, "0.txt", 2},
                                         {5, "0.txt", 2},  // the LF added after the file
                                         {6, "2.txt", 1},
                                         {8, "2.txt", 2},
                                         {9, "2.txt", 2},
                                         {10, "3.txt", 1},
                                         {11, "3.txt", 1}}) {  // the final NUL
    const ScriptLocation where = LocateInScript(run.core().script, c.pos);
    EXPECT_EQ(where.file, c.file) << c.pos;
    EXPECT_EQ(where.line, c.line) << c.pos;
  }
  // Past the end counts as the end.
  EXPECT_EQ(LocateInScript(run.core().script, 99).file, "3.txt");
}

}  // namespace
}  // namespace velq::test
