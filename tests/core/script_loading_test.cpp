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
  std::string file;   // 0.txt as it is on disk
  std::string image;  // the image before its NUL, UTF-8 (converted for the comparison); "" when fatal
  std::string fatal;  // the fatal line, or ""
  bool converted;     // the conversion is said on standard error
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kBom = "\xEF\xBB\xBF";

std::vector<EncodingCase> EncodingCases() {
  return {
      {"utf8_text", kUtf8Game, kUtf8Game + "\n", "", true},
      {"utf8_crlf", "*define\r\ngame\r\n*start\r\n日本語です。\r\nend\r\n",
       "*define\ngame\n*start\n日本語です。\nend\n\n", "", true},
      // Bytes that read as CP932 too stay as they are, unless a byte-order
      // mark says UTF-8; the mark never reaches the image.
      {"valid_both_ways", "こんにちは\n", "", "", false},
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
      {"bom_broken_utf8", kBom + "*define\n\xE3\x81\n", "", "エラー: 0.txtの2行目はUTF-8として正しくありません。",
       false},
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
  EXPECT_EQ(end, std::nullopt);
  const auto& text = run.core().script.text;
  const std::string image(text.begin(), text.end() - 1);
  // Untouched files are compared byte for byte with what was written.
  EXPECT_EQ(image, c.image.empty() ? c.file + "\n" : Sjis(c.image));
  EXPECT_EQ(
      errors.find("velquorin: the script is UTF-8 (0.txt): converted to Shift-JIS on load\n") != std::string::npos,
      c.converted)
      << errors;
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
