// velquorin --check through the real binary: a table of small games, each
// with the exact lines it must print, and the status that goes with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check/check_platform.h"
#include "check/script_check.h"
#include "check/script_checker.h"
#include "core/command_table.h"
#include "core/engine.h"
#include "core/script_keys.h"
#include "media/media_writer.h"
#include "support/test_game.h"
#include "support/title_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

// One row of the table: a game to write out and the exact report the check must give for it. An
// empty expected list means a clean game, which ExpectReport also ties to exit status 0.
struct CheckCase {
  // Used as the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string script;  // 0.txt, UTF-8
  // Paths may contain folders, and several differ in case from the script's spelling on purpose.
  // Content such as "x" is enough for a picture or sound, because these rows turn on whether the
  // file is found.
  Files files;         // more files, bytes as given
  // Compared as a whole list, so a missing, extra or reordered line fails the row.
  std::vector<std::string> expected;
};

// Splits at each newline without inventing a last empty line: "a\nb\n" gives "a" and "b", while
// "a\n\nb" keeps the empty line in the middle. Empty text gives an empty list, which is what lets
// a clean report equal an empty expectation.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The condition assigns end before anything reads it, and the step moves start just past the
  // newline found.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Picks up a last line that has no newline. When the text ends in one, start equals the size
  // here and nothing is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The game folder is passed only as the argument of --check, while RunProgram gets the scratch
// folder. The result is returned by value, so it outlives the scratch folder, which lasts just as
// long as this call.
RunResult RunCheck(const fs::path& dir) {
  TempGame scratch;  // outside the game folder, which the check must not touch
  return RunProgram({"--check", dir.string()}, scratch.dir());
}

// Checks the three parts of a run against one list: the findings in the transcript, the exit
// status (0 without findings, 1 with them) and the closing summary. All are EXPECT checks, so one
// mismatch doesn't hide the others.
void ExpectReport(const RunResult& r, const std::vector<std::string>& expected) {
  EXPECT_EQ(SplitLines(r.transcript), expected);
  EXPECT_EQ(r.status, expected.empty() ? 0 : 1) << r.errors;
  // The summary is looked for in the error output, not in the transcript, where it would count as
  // one more finding.
  EXPECT_NE(r.errors.find(expected.empty() ? "no problems found" : "found"), std::string::npos) << r.errors;
}

const std::vector<CheckCase>& Cases() {
  static const std::vector<CheckCase> cases = {
      {"CleanGameWithCaseInsensitiveFilesAndTrickyStrings",
       "*define\n"
       "numalias flag, 3\n"
       "stralias sky, \"Sky.BMP\"\n"
       "effect 2,15,300,\"mask.bmp\"\n"
       "clickvoice \"click.wav\", \"\"\n"
       "game\n"
       "*start\n"
       "bg sky,2\n"
       "bg black,1 : bg #102030,1\n"
       "ld c,\":a;img\\Chara.bmp\",1\n"
       "if %flag == 0 goto *START\n"
       "select \"一\", *start, \"二\", *Next,\n"
       "       \"三\", *start\n"
       "*next ; a label line with a comment\n"
       "gosub \"*sub\"\n"
       "goto $1\n"
       "play \"*2\"\n"
       "mp3 \"bgm.mp3\"\n"
       "avi \"op.avi\",1\n"
       "mesbox \"goto *x : bogus ; y\", \"title\"\n"
       "; bogus line with goto *nowhere\n"
       "テキスト１００％ @\n"
       "end\n"
       "*sub\n"
       "return\n",
       {{"sky.bmp", "x"},
        {"MASK.BMP", "x"},
        {"Click.WAV", "x"},
        {"IMG/chara.bmp", "x"},
        {"CD/Track02.OGG", "x"},
        {"BGM.MP3", "x"},
        {"op.avi", "x"}},
       {}},
      {"MissingLabelInEveryLabelTakingCommand",
       "*define\ngame\n*start\n"
       "goto *nowhere\n"
       "gosub *Gone\n"
       "goto \"*Foo\"\n"
       "trap *lost\n"
       "select \"a\", *start, \"b\", *away\n"
       "selgosub \"a\", *start,\n"
       "         \"b\", *far\n"
       "if %1 == 1 goto *iffy\n"
       "notif %1 == 1 & %2 == 2 gosub *nif\n"
       "mov %1, 1 : goto *after_colon\n"
       "trap off\n"
       "end\n",
       {},
       {"0.txt:4: goto: no label *nowhere to jump to", "0.txt:5: gosub: no label *gone to jump to",
        "0.txt:6: goto: no label *Foo to jump to", "0.txt:7: trap: no label *lost to jump to",
        "0.txt:8: select: no label *away to jump to", "0.txt:10: selgosub: no label *far to jump to",
        "0.txt:11: goto: no label *iffy to jump to", "0.txt:12: gosub: no label *nif to jump to",
        "0.txt:13: goto: no label *after_colon to jump to"}},
      {"UnknownCommandsAndWrongPhases",
       "*define\n"
       "bg black,1\n"
       "Hello\n"
       "テキスト\n"
       "game\n"
       "*start\n"
       "effect 2,10,500\n"
       "numalias x, 1\n"
       "bogus 1\n"
       "end\n",
       {},
       {"0.txt:2: \"bg\" is a game command; the define block cannot use it", "0.txt:3: unknown command \"hello\"",
        "0.txt:4: a text line in the define block (only commands may stand between *define and game)",
        "0.txt:7: \"effect\" belongs in the define block; after *start it is an error",
        "0.txt:8: \"numalias\" belongs in the define block; after *start it is an error",
        "0.txt:9: unknown command \"bogus\""}},
      {"MissingPictureSoundAndMovieFiles",
       "*define\n"
       "stralias pic, \"alias.bmp\"\n"
       "lookbackbutton \"u1.bmp\",\"u2.bmp\",\"d1.bmp\",\"d2.bmp\"\n"
       "game\n"
       "*start\n"
       "bg \"nobg.bmp\",1\n"
       "bg pic,1\n"
       "lsp 1,\":c;nosprite.bmp\",0,0\n"
       "setcursor 0,\"nocur.bmp\",0,0\n"
       "print 15,500,\"nomask.bmp\"\n"
       "print 10,500,\"ignored.bmp\"\n"
       "wave \"nowave.wav\"\n"
       "play \"nomidi.mid\"\n"
       "play \"*3\"\n"
       "mp3loop \"nomp3.mp3\"\n"
       "avi \"nomovie.avi\",0\n"
       "mousecursor \"nocursor.ani\"\n"
       "wave \"\" : bg $1,1 : mousecursor off\n"
       "end\n",
       {{"u1.bmp", "x"}, {"u2.bmp", "x"}, {"d1.bmp", "x"}},
       {"0.txt:3: lookbackbutton: picture file \"d2.bmp\" not found",
        "0.txt:6: bg: picture file \"nobg.bmp\" not found", "0.txt:7: bg: picture file \"alias.bmp\" not found",
        "0.txt:8: lsp: picture file \"nosprite.bmp\" not found",
        "0.txt:9: setcursor: picture file \"nocur.bmp\" not found",
        "0.txt:10: print: picture file \"nomask.bmp\" not found", "0.txt:12: wave: file \"nowave.wav\" not found",
        "0.txt:13: play: file \"nomidi.mid\" not found",
        "0.txt:14: play: no file for CD track 3 (cd/trackNN.wav, .flac, .ogg or .mp3, NN the track in two digits)",
        "0.txt:15: mp3loop: file \"nomp3.mp3\" not found", "0.txt:16: avi: file \"nomovie.avi\" not found",
        "0.txt:17: mousecursor: file \"nocursor.ani\" not found"}},
      {"CdTrackFoundByItsDefaultExtensions",
       "*define\ngame\n*start\n"
       "play \"*1\"\n"
       "play \"*2\"\n"
       "playonce \"*9\"\n"
       "end\n",
       {{"cd/track01.wav", "x"}, {"cd/TRACK03.FLAC", "x"}},
       {"0.txt:5: play: no file for CD track 2 (cd/trackNN.wav, .flac, .ogg or .mp3, NN the track in two digits)"}},
      {"MalformedParametersAndTextLines",
       "*define\n"
       "if fchk \"op.bmp\" goto *start\n"
       "game\n"
       "*start\n"
       "goto nowhere\n"
       "bg \"a.bmp\" 1\n"
       "100%\n"
       "select \"a\", *start,\n"
       "       \"b\" *start\n"
       "if %1 ! 2 goto *start\n"
       "end\n",
       {{"a.bmp", "x"}},
       {"0.txt:2: エラー: fchk条件式は、定義ブロックでは使えません。",
        "0.txt:5: 構文エラー: ラベル名が来るべきところにラベル名が来ませんでした。",
        "0.txt:6: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:7: 構文エラー: 数字がくるべきところに数字がありません。",
        "0.txt:9: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:10: エラー: if条件式が間違っています。"}},
      // Every command reads its parameters as the game does: the game's
      // message at the place it would stop, and what follows the last
      // parameter read as the next statement.
      {"ParametersOfEveryCommand",
       "*define\n"
       "defaultspeed 1,2\n"
       "savename \"a\",\"b\" \"c\"\n"
       "selectcolor #ffffff,#80808g\n"
       "game\n"
       "*start\n"
       "mov %1, ?\n"
       "mov %1 5\n"
       "add $1, 5\n"
       "inc 3\n"
       "rnd2 %1, 1 2\n"
       "cmp %1, \"a\", b\n"
       "mesbox \"a\" \"b\"\n"
       "setwindow 1,2,3,4,5,6,7,8,9,10,11,#zzzzzz,1,2,3,4\n"
       "msp 1,2\n"
       "btn 1,2,3,4,5,6\n"
       "locate 1 ,\n"
       "monocro #12345\n"
       "wait x\n"
       "mov %1, 1 : mov %2 2\n"
       "mov %1, 5 6\n"
       "click hello\n"
       "end\n",
       {},
       {"0.txt:2: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:3: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:4: 構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。",
        "0.txt:7: 構文エラー: 数字がくるべきところに数字がありません。",
        "0.txt:8: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:9: 構文エラー: 文字列が来るべきところに文字列がありません。",
        "0.txt:10: 構文エラー: incの引数は数字変数です。",
        "0.txt:11: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:12: 構文エラー: 文字列が来るべきところに文字列がありません。",
        "0.txt:13: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:14: 構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。",
        "0.txt:15: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:16: 構文エラー: コンマが必要なところにコンマが有りません。",
        "0.txt:17: 構文エラー: 数字がくるべきところに数字がありません。",
        "0.txt:18: 構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。",
        "0.txt:19: 構文エラー: 数字がくるべきところに数字がありません。",
        "0.txt:20: 構文エラー: コンマが必要なところにコンマが有りません。", "0.txt:22: unknown command \"hello\""}},
      {"DuplicateLabelIsTheOnlyFinding",
       "*define\ngame\n*start\n*a\n*A\ngoto *nowhere\n",
       {},
       {"0.txt:5: エラー: ラベル*aの多重定義です。"}},
      {"NoDefineOrStartLabel",
       "bogus\n",
       {},
       {"0.txt:1: unknown command \"bogus\"", "0.txt:1: no label *define: the game has no define block to start from",
        "0.txt:1: no label *start: the game has nowhere to begin after the define block"}},
      {"NumberedFilesWithCrLfKeepTheirNamesAndLines",
       "*define\r\ngame\r\n*start\r\ngoto *b\r\n",
       {{"1.TXT", "\r\n\r\nbogus\r\nend\r\n"}},
       {"0.txt:4: goto: no label *b to jump to", "1.TXT:3: unknown command \"bogus\""}},
      // A UTF-8 file with Shift-JIS lines pasted in: the first is named,
      // before what else is found on it and after.
      {"ShiftJisLineInAUtf8File",
       "*define\ngame\n*start\ngoto *b\n",
       {{"1.txt", "こんにちは。\\\nようこそ。\\\n" + Sjis("古い行。\\\n") + "goto *nowhere\n" +
                      Sjis("もう一つ古い行。\\\n") + "さようなら。\\\n*b\nend\n"}},
       {"1.txt:3: 1.txtの3行目はUTF-8として正しくありません。 (read as Shift-JIS, like any other line of the file "
        "that is not UTF-8)",
        "1.txt:4: goto: no label *nowhere to jump to"}},
  };
  return cases;
}

// The parameter is an index into Cases(), not the row itself, so a new row in the table becomes a
// test with no other change.
class CheckTable : public testing::TestWithParam<size_t> {};

// Each row gets its own temporary game folder, so files of one row can't satisfy the lookups of
// another.
TEST_P(CheckTable, PrintsEachFindingOnceInScriptOrder) {
  const CheckCase& c = Cases()[GetParam()];
  TempGame game;
  game.WriteScript("0.txt", c.script);
  // These may be further script files too. A finding in one carries that file's own name and a
  // line count that starts again at 1, as in "1.TXT:3" after two blank lines.
  for (const auto& [name, bytes] : c.files) game.WriteBytes(name, bytes);
  ExpectReport(RunCheck(game.dir()), c.expected);
}

// Range leaves out its end, so the indices run from 0 to the last row. Both bounds must have the
// same type, hence size_t{0} rather than a plain 0.
INSTANTIATE_TEST_SUITE_P(Games, CheckTable, testing::Range(size_t{0}, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

// No command is left out: each one's parameters are read, or it declares
// a name (read by the walk over the define block).
TEST(Check, EveryCommandsParametersAreRead) {
  // Walks the real command table, so a command added there without a parameter check fails here
  // under its own name. A new command that declares names instead has to join the three exceptions
  // below.
  for (const CommandEntry& entry : CommandTable()) {
    const bool declares = entry.name == "numalias" || entry.name == "stralias" || entry.name == "arc";
    EXPECT_TRUE(declares || CommandHasParameterCheck(entry.name)) << entry.name;
  }
}

TEST(Check, ScrambledScriptIsReadAndNamed) {
  TempGame game;
  std::string script = "*define\ngame\n*start\ngoto *gone\nend\n";
  ApplyScramble(script, true);
  // Written as raw bytes, since the scrambled text must reach the disk exactly as it is.
  game.WriteBytes("velq_sec.dat", script);
  ExpectReport(RunCheck(game.dir()), {"velq_sec.dat:4: goto: no label *gone to jump to"});
}

TEST(Check, ArchiveMembersCountAsFound) {
  TempGame game;
  game.WriteScript("0.txt",
                   "*define\narc \"pack.zip|axzip.spi\"\ngame\n*start\n"
                   "lsp 1,\":l;pics\\leaf.png\",0,0\n"
                   "wave \"Voice.wav\"\n"
                   "lsp 2,\"pics/none.png\",0,0\n"
                   "end\n");
  // The arc line also names axzip.spi, which is not written to the folder, and the expected report
  // doesn't complain about it.
  game.WriteBytes("pack.zip", media::EncodeArchive("zip", {{"pics/leaf.png", "x"}, {"voice.wav", "y"}}));
  ExpectReport(RunCheck(game.dir()), {"0.txt:7: lsp: picture file \"pics/none.png\" not found"});
}

// One engine checks game after game as a fresh engine checks each alone:
// what one game declared (aliases, archives, labels) is gone for the next.
TEST(Check, OneEngineChecksEachGameAsAFreshOneWould) {
  // The first game declares an archive, two aliases and a label, the second uses the same names
  // without declaring them, and the third folder has no script.
  TempGame a, b, none;
  a.WriteScript("0.txt",
                "*define\narc \"pack.zip|axzip.spi\"\nnumalias flag,3\nstralias sky,\"sky.bmp\"\ngame\n*start\n"
                "*there\nlsp 1,\"pics/leaf.png\",0,0\nmov %flag,1\nbg sky,1\nbogus\nend\n");
  a.WriteBytes("pack.zip", media::EncodeArchive("zip", {{"pics/leaf.png", "x"}}));
  b.WriteScript("0.txt",
                "*define\ngame\n*start\nlsp 1,\"pics/leaf.png\",0,0\nmov %flag,1\nbg sky,1\ngoto *there\nend\n");
  // The same archive lies in this folder too, but no arc line names it, so its picture must still
  // count as missing.
  b.WriteBytes("pack.zip", media::EncodeArchive("zip", {{"pics/leaf.png", "x"}}));
  none.WriteBytes("readme.txt", "not a script");
  // Declared before the engine that is built on it, so it is destroyed after the engine.
  CheckPlatform platform;
  Engine engine(platform);
  // The order matters. Going from a to b would show leftover declarations, none followed by a
  // shows recovery after a folder without a script, and a twice in a row shows that its own label
  // and aliases aren't taken for duplicates.
  for (const TempGame* game : {&a, &b, &none, &a, &a, &b}) {
    // CheckGameScript takes no folder, so the change of directory has to come before both calls
    // below.
    ScopedChdir in(game->dir());
    const CheckReport fresh = CheckGameScript(), reused = CheckGameScript(engine);
    EXPECT_EQ(reused.findings, fresh.findings) << game->dir();
    EXPECT_EQ(reused.failure, fresh.failure) << game->dir();
    // Has to be an ASSERT: the block below dereferences both optionals after testing only the
    // fresh one, so a mismatch must end the test here.
    ASSERT_EQ(reused.first_stop.has_value(), fresh.first_stop.has_value()) << game->dir();
    if (fresh.first_stop) {
      EXPECT_EQ(reused.first_stop->line, fresh.first_stop->line);
      EXPECT_EQ(reused.first_stop->message, fresh.first_stop->message);
    }
  }
  ScopedChdir in(b.dir());
  EXPECT_EQ(CheckGameScript(engine).findings.size(), 4u);  // the archive, both aliases, the label
}

// ExpectReport doesn't fit here: the transcript is empty, yet the status is 1, because the failure
// is told only in the error output.
TEST(Check, FolderWithoutScriptSaysSo) {
  TempGame game;
  game.WriteBytes("readme.txt", "not a script");
  const RunResult r = RunCheck(game.dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.transcript, "");
  // The same message as a run of the game gives, naming the folder and the
  // file names looked for.
  EXPECT_NE(r.errors.find("フォルダ" + std::filesystem::canonical(game.dir()).string()), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("0.txt～99.txt、velq_sec.dat、velqsrc.datを探しました"), std::string::npos) << r.errors;
}

// Status 2 is for a command line that can't be acted on: two folders, an option in place of the
// folder, or a folder that doesn't exist. An existing folder without a script gives 1 instead.
TEST(Check, UsageErrors) {
  TempGame scratch;
  EXPECT_EQ(RunProgram({"--check", "a", "b"}, scratch.dir()).status, 2);
  EXPECT_EQ(RunProgram({"--check", "--headless"}, scratch.dir()).status, 2);
  EXPECT_EQ(RunProgram({"--check", (scratch.dir() / "missing").string()}, scratch.dir()).status, 2);
}

// Every file's bytes and time, to show the check changed nothing.
std::map<std::string, std::pair<std::string, fs::file_time_type>> FolderState(const fs::path& dir) {
  // Keyed by path, so a file that was added, removed or renamed changes the map as surely as one
  // that was rewritten.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> state;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Folders have no bytes to read and count only through the files in them.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The time is kept beside the bytes so that rewriting a file with the same content shows too.
    state[entry.path().string()] = {bytes, entry.last_write_time()};
  }
  return state;
}

// The demo folder is checked in place rather than as a copy, so nothing in this test may write to
// it. A finding in either game fails the test.
TEST(Check, RealGamesAreCleanAndLeftUntouched) {
  TempGame title;
  WriteTitleGame(title.dir());
  for (const fs::path& dir : {title.dir(), fs::path(VELQ_DEMO_DIR)}) {
    // Taken before the program runs and compared after it has finished, so it covers the whole
    // run.
    const auto before = FolderState(dir);
    ExpectReport(RunCheck(dir), {});
    EXPECT_EQ(FolderState(dir), before) << dir;
  }
}

}  // namespace
}  // namespace velq::test
