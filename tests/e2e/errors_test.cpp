// What a newcomer sees when something is wrong, through the real binary:
// a fatal error names its file and line on standard error, a folder with
// no script says so, a UTF-8 script plays, and the command line explains
// itself.
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace velq::test {
namespace {

namespace fs = std::filesystem;

// The message is kept in three parts because the two outputs differ: the transcript carries fatal
// alone, while standard error joins where, fatal and gloss into one line.
struct FatalCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, UTF-8 text (stored as Shift-JIS)
  std::string fatal;                                       // the transcript's fatal payload
  std::string where;                                       // "file:line: " on standard error, or ""
  std::string gloss;                                       // " (English)" after it on standard error
};

// GoogleTest finds this by the type's namespace and prints a parameter with it; otherwise a
// failure would show the struct as raw bytes.
void PrintTo(const FatalCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<FatalCase> FatalCases() {
  const std::string head = "*define\ngame\n*start\n";
  return {
      {"jump_in_first_file",
       {{"0.txt", head + "あ\nmov %1, 2\ngoto *nowhere\n"}},
       "ラベルエラー: ラベル*nowhereは存在しません",
       "0.txt:6: ",
       " (no label *nowhere)"},
      {"second_file_after_a_gap",
       {{"0.txt", head + "goto *more\n"}, {"2.txt", "*more\nmov %1, 1\nbogus 3\n"}},
       "構文エラー: 不正な命令\"bogus\"です。",
       "2.txt:3: ",
       " (unknown command \"bogus\")"},
      {"crlf_lines",
       {{"0.txt", "*define\r\ngame\r\n*start\r\n\r\nmov $1, \"abc\r\nend\r\n"}},
       "構文エラー: 文字列中に改行が有ります。",
       "0.txt:5: ",
       " (a string not closed on its line)"},
      {"text_line",
       {{"0.txt", head + "表示%5000です\n"}},
       "構文エラー: 変数番号5000は範囲外です（0～4095）。",
       "0.txt:4: ",
       " (variable number 5000 outside 0-4095)"},
      {"end_of_script",
       {{"0.txt", head + "mov %1, 1\n"}},
       "スクリプトエラー: ファイルの終端に達しました。",
       "0.txt:4: ",
       " (the script ran off its end)"},
      {"duplicate_label",
       {{"0.txt", head + "end\n"}, {"1.txt", "\n*Start\n"}},
       "エラー: ラベル*startの多重定義です。",
       "1.txt:2: ",
       " (label *start defined twice)"},
      {"define_block",
       {{"0.txt", "*define\nbg black\ngame\n"}},
       "構文エラー: 不正な命令\"bg\"です。",
       "0.txt:2: ",
       " (unknown command \"bg\")"},
      // No statement runs: no place to name.
      {"no_define",
       {{"0.txt", "*start\nend\n"}},
       "ラベルエラー: ラベル*defineは存在しません",
       "",
       " (no label *define)"},
      {"no_start",
       {{"0.txt", "*define\ngame\n"}},
       "ラベルエラー: ラベル*startは存在しません",
       "",
       " (no label *start)"},
  };
}

// Empty, as it only gives the test GetParam(). Each case becomes a test of its own, which can fail
// or be run alone.
class FatalWhereTest : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalWhereTest, TheErrorNamesItsFileAndLineOnStandardError) {
  const FatalCase& c = GetParam();
  TempGame game;
  for (const auto& [name, text] : c.files) game.WriteScript(name, text);
  const RunResult r = RunHeadless(game);
  // A script error ends with 1, apart from the 2 that a bad command line gives.
  EXPECT_EQ(r.status, 1) << r.errors;
  // The transcript keeps its form; standard error adds the place.
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{c.fatal});
  // The search text runs from the program's name to the newline, so nothing may stand between the
  // parts or after the gloss. With an empty where the message must follow the name directly, and a
  // place added there would fail the case.
  EXPECT_NE(r.errors.find("velquorin: " + c.where + c.fatal + c.gloss + "\n"), std::string::npos) << r.errors;
}

// The case's name becomes the end of the test's name. GoogleTest takes only letters, digits and
// underscores there, and each name must be different.
INSTANTIATE_TEST_SUITE_P(Scripts, FatalWhereTest, testing::ValuesIn(FatalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorsE2e, AFolderWithoutAScriptSaysSoAndIsLeftAsItWas) {
  TempGame game;
  // A file that is no script: it must not be taken for one, and it must still be there after the
  // run.
  game.WriteBytes("notes.txt", "not a script");
  const RunResult r = RunHeadless(game);
  EXPECT_EQ(r.status, 1);
  // The message gives the folder with its links resolved. The test resolves it too, or the two
  // would differ where the temporary folder is reached through a link.
  const std::string message =
      "エラー: フォルダ" + fs::canonical(game.dir()).string() +
      "にシナリオファイルがありません（0.txt～99.txt、velq_sec.dat、velqsrc.datを探しました）。";
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{message});
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{message});
  // Said first: nothing else on standard error before it.
  const std::string gloss = " (no script in the folder " + fs::canonical(game.dir()).string() + ")";
  // Searching backwards from position 0 can match only at the very start, so this asks whether
  // standard error begins with the message.
  EXPECT_EQ(r.errors.rfind("velquorin: " + message + gloss + "\n", 0), 0u) << r.errors;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(game.dir())) left.push_back(entry.path().filename().string());
  // Nothing was added, neither a save nor a settings file. With a single name expected, the
  // unspecified order of directory_iterator does not matter.
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

TEST(ErrorsE2e, AUtf8ScriptPlaysAsWritten) {
  TempGame game;
  // Written as raw bytes, because WriteScript would store the text as Shift-JIS and there would be
  // nothing to convert.
  game.WriteBytes("0.txt",
                  "*define\ncaption \"はじめてのゲーム\"\ngame\n*start\nこんにちは、世界。\\\n"
                  "どちらにしますか？\\\nselect \"右へ\", *right, \"左へ\", *left\n"
                  "*right\n右です。\\\nend\n*left\n左です。\\\nend\n");
  // Each page ends in a click; the choice's first item is at y 30.
  const RunResult r = RunHeadless(game, {"--until", "60000"},
                                  "1000 click 40 30\n2000 click 40 30\n3000 click 40 30\n4000 click 40 30\n");
  // The four clicks lead exactly to the end: 1000 and 2000 pass the two pages, 3000 picks 右へ and
  // 4000 passes the page after it. One wait more and the run would stop at 60000 with "until".
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("title"), std::vector<std::string>{"はじめてのゲーム"});
  // The transcript is compared with the same UTF-8 text the script was written in, so the
  // characters must survive the conversion on load and come back unchanged.
  EXPECT_EQ(r.Lines("text"), (std::vector<std::string>{"こんにちは、世界。\\", "どちらにしますか？\\", "右です。\\"}));
  EXPECT_EQ(r.Lines("choice"), std::vector<std::string>{"右へ | 左へ"});
  EXPECT_NE(r.errors.find("velquorin: the script is UTF-8 (0.txt): converted to Shift-JIS on load\n"),
            std::string::npos)
      << r.errors;
}

struct CliCase {
  std::vector<std::string> args;  // "DIR" stands for the game folder
  int status;
  std::vector<std::string> out;  // each found on standard output
  std::string err;               // found on standard error ("" for nothing there)
};

TEST(ErrorsE2e, CommandLineOptions) {
  // Taken from the build's macro, so that a new version number needs no change here.
  const std::string version = std::string("velquorin ") + VELQ_VERSION + "\n";
  // Shared by the cases where the time is missing, with and without a folder before it, and where
  // it is no number. It runs on into the next line to check that the usage follows the error.
  const std::string until_error = "velquorin: --until needs a time in milliseconds\nusage: velquorin";
  // Chosen pieces, not the whole help: each is looked for by itself, so their order and the
  // wording between them are free to change.
  const std::vector<std::string> help = {"usage: velquorin",
                                         "-h, --help",
                                         "-V, -v, --version",
                                         "--scale N           start the window at N times 640x480",
                                         "--check GAME_DIR    report script problems without running the game",
                                         "--headless",
                                         "--input FILE",
                                         "--until MS",
                                         "--screenshot FILE",
                                         "click X Y",
                                         "advance",
                                         "answer yes|no",
                                         "type TEXT",
                                         "shot FILE",
                                         "Exit status",
                                         "README.md"};
  // Arguments are judged from left to right and the first that decides ends it: "-h --bogus"
  // prints the help with status 0, "--bogus -h" is an error with status 2.
  const std::vector<CliCase> cases = {
      {{"-h"}, 0, help, ""},
      {{"--help"}, 0, help, ""},
      {{"-h", "--bogus"}, 0, {"usage: velquorin"}, ""},  // help wins over what follows
      {{"-V"}, 0, {version}, ""},
      {{"-v"}, 0, {version}, ""},
      {{"--version"}, 0, {version}, ""},
      {{"--headless", "--until"}, 2, {}, until_error},
      {{"--headless", "DIR", "--until"}, 2, {}, until_error},
      {{"--headless", "--until", "soon", "DIR"}, 2, {}, until_error},
      {{"--headless", "--input"}, 2, {}, "velquorin: --input needs a file name\n"},
      {{"--headless", "--screenshot"}, 2, {}, "velquorin: --screenshot needs a file name\n"},
      {{"--scale"}, 2, {}, "velquorin: --scale needs a whole number from 1 to 8\n"},
      {{"--headless", "--scale", "2", "DIR"},
       2,
       {},
       "velquorin: --scale sizes the window; there is none with --headless\n"},
      {{"--bogus", "-h"}, 2, {}, "velquorin: bad argument '--bogus'\n"},
      {{"DIR", "other"}, 2, {}, "velquorin: bad argument 'other'\n"},
      {{"--until", "5", "DIR"}, 2, {}, "velquorin: --input, --until and --screenshot need --headless\n"},
      {{"--headless", "--until", "0", "DIR"}, 0, {"exit: until"}, ""},
  };
  TempGame game;
  // One script serves all cases. Only the last plays it, and a limit of 0 stops that run before
  // wait 10 is over, so it reports "until" and not "end".
  game.WriteScript("0.txt", "*define\ngame\n*start\nwait 10\nend\n");
  for (const CliCase& c : cases) {
    std::vector<std::string> args = c.args;
    std::string shown;
    for (auto& arg : args) {
      // Noted before the replacement below, so a failure shows the arguments as the table has
      // them, with DIR and not a temporary path.
      shown += arg + " ";
      if (arg == "DIR") arg = game.dir().string();
    }
    const RunResult r = RunProgram(args, game.dir());
    EXPECT_EQ(r.status, c.status) << shown << r.errors;
    for (const std::string& want : c.out) EXPECT_NE(r.transcript.find(want), std::string::npos) << shown << want;
    // An error in the command line leaves standard output empty: message and usage go to standard
    // error, where they cannot mix with output that is piped on.
    if (c.status == 2) {
      EXPECT_EQ(r.transcript, "") << shown;
    }
    if (!c.err.empty()) {
      EXPECT_NE(r.errors.find(c.err), std::string::npos) << shown << r.errors;
    }
  }
}

}  // namespace
}  // namespace velq::test
