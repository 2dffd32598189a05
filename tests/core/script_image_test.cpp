// Choosing and loading the script files, the label scan and jumps.
#include <filesystem>
#include <string>

#include "core/script_keys.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

// Writes small script files into a temporary game folder, loads them and checks the image bytes,
// the label table and the script position. Numbered files are joined in ascending order; scrambled
// files count only when there are none, velq_sec.dat before velqsrc.dat. Every image ends in an
// added LF and a NUL, and the string built here keeps both, so expected texts and sizes have to
// include them.
std::string Image(CoreRun& run) {
  const auto& text = run.core().script.text;
  return std::string(text.begin(), text.end());
}

// The flag has to match the file name the bytes are written under: true for velq_sec.dat, false
// for velqsrc.dat.
std::string Scrambled(std::string bytes, bool five) {
  ApplyScramble(bytes, five);
  return bytes;
}

TEST(ScriptImageTest, NumberedFilesWinAndEndInOneLineFeedEach) {
  CoreRun run;
  run.game().WriteBytes("0.txt", "a\r\nb");
  run.game().WriteBytes("1.txt", "");
  run.game().WriteBytes("12.txt", "c\r\n");
  run.game().WriteBytes("velq_sec.dat", Scrambled("x\n", true));
  run.game().WriteBytes("velqsrc.dat", Scrambled("y\n", false));
  run.Load();
  // Numbered files lose their CRs, and each gets an LF even if it has one: "c\r\n" becomes
  // "c\n\n", and the empty 1.txt leaves a lone LF.
  EXPECT_EQ(Image(run), std::string("a\nb\n\nc\n\n") + '\0');
}

TEST(ScriptImageTest, GapsAreAllowedWithoutZeroTxt) {
  CoreRun run;
  run.game().WriteBytes("7.txt", "seven");
  run.game().WriteBytes("3.txt", "three");
  run.Load();
  EXPECT_EQ(Image(run), std::string("three\nseven\n") + '\0');
}

TEST(ScriptImageTest, ScrambledFilesAreUsedAsDescrambled) {
  {
    CoreRun run;
    run.game().WriteBytes("velq_sec.dat", Scrambled("five\r\nkey", true));
    run.game().WriteBytes("velqsrc.dat", Scrambled("one", false));
    run.Load();
    EXPECT_EQ(Image(run), std::string("five\r\nkey\n") + '\0');  // CR bytes are kept
  }
  {
    CoreRun run;
    run.game().WriteBytes("velqsrc.dat", Scrambled("one\n", false));
    run.Load();
    EXPECT_EQ(Image(run), std::string("one\n\n") + '\0');
  }
}

TEST(ScriptImageTest, AFolderWithoutAnyScriptFileSaysSo) {
  CoreRun run;
  run.game().WriteBytes("100.txt", "*define\n");  // past the numbers looked for
  run.game().WriteBytes("readme.txt", "");
  EXPECT_EQ(run.Guard([&] { run.Load(); }), ExitReason::kFatal);
  // The message names the resolved folder, so a temporary path that goes through a symbolic link
  // must be resolved here as well.
  const std::string folder = std::filesystem::canonical(run.game().dir()).string();
  EXPECT_EQ(run.Fatal(),
            "エラー: フォルダ" + folder +
                "にシナリオファイルがありません（0.txt～99.txt、velq_sec.dat、velqsrc.datを探しました）。");
  EXPECT_TRUE(run.core().no_script);
  // An empty script file is a script: the missing *define is said then.
  CoreRun empty;
  empty.game().WriteBytes("5.txt", "");
  EXPECT_EQ(empty.Guard([&] {
    empty.Load();
    EXPECT_EQ(empty.core().script.text, (std::vector<char>{'\n', '\0'}));
    RunInterpreter(empty.engine(), RunMode::kDefine);
  }),
            ExitReason::kFatal);
  EXPECT_EQ(empty.Fatal(), "ラベルエラー: ラベル*defineは存在しません");
  EXPECT_FALSE(empty.core().no_script);
}

TEST(ScriptImageTest, TooLongScriptsAreFatal) {
  const std::string big(kScriptCapacity - 1, 'x');  // with its LF it reaches the capacity
  for (const char* file : {"0.txt", "velq_sec.dat"}) {
    CoreRun run;
    // The bytes go in unscrambled under both names, as only their number matters for this error.
    run.game().WriteBytes(file, big);
    EXPECT_EQ(run.Guard([&] { run.Load(); }), ExitReason::kFatal) << file;
    EXPECT_EQ(run.Fatal(), "エラー: シナリオが長すぎます。");
  }
  CoreRun split;  // two files that only together pass the limit
  split.game().WriteBytes("0.txt", std::string(kScriptCapacity / 2, 'x'));
  split.game().WriteBytes("1.txt", std::string(kScriptCapacity / 2, 'y'));
  EXPECT_EQ(split.Guard([&] { split.Load(); }), ExitReason::kFatal);
  CoreRun fits;
  // Capacity - 2 characters, the LF and the NUL fill the capacity exactly, so this is the longest
  // script that loads.
  fits.game().WriteBytes("0.txt", std::string(kScriptCapacity - 2, 'x'));
  EXPECT_EQ(fits.Guard([&] { fits.Load(); }), std::nullopt);
  EXPECT_EQ(fits.core().script.text.size(), size_t{kScriptCapacity});
}

TEST(ScriptImageTest, LabelOffsetsPointBehindTheNameAndItsBlanks) {
  CoreRun run;
  run.game().WriteBytes("0.txt", "*Alone\n  *loop ;comment\nx *notalabel\n\t*loop2 : mov %1,1\n*last");
  run.Load();
  const auto& labels = run.core().labels;
  // "x *notalabel" is not counted, because text stands before its star; blanks or a tab before a
  // star do no harm.
  ASSERT_EQ(labels.count, 4);
  const std::string image = Image(run);
  EXPECT_EQ(labels.entries[0].name, "alone");
  // Nothing follows the name on its line, so the offset is past the LF, at the start of the next
  // line with its indentation kept.
  EXPECT_EQ(image.substr(labels.entries[0].offset, 7), "  *loop");
  EXPECT_EQ(labels.entries[1].name, "loop");
  EXPECT_EQ(image[labels.entries[1].offset], ';');
  EXPECT_EQ(labels.entries[2].name, "loop2");
  EXPECT_EQ(image[labels.entries[2].offset], ':');
  EXPECT_EQ(labels.entries[3].name, "last");
  EXPECT_EQ(image[labels.entries[3].offset], '\0');  // "*last\n" then the NUL
  // Loading leaves the position on the final NUL, so a run has to set it first, as JumpToLabel
  // does.
  EXPECT_EQ(run.core().script.pos, image.size() - 1);
}

TEST(ScriptImageTest, Exactly5000LabelsLoad) {
  CoreRun run;
  std::string script;
  for (int i = 0; i < kMaxLabels; ++i) script += "*label" + std::to_string(i) + "\n";
  run.game().WriteBytes("0.txt", script);
  run.Load();
  EXPECT_EQ(run.core().labels.count, kMaxLabels);
  JumpToLabel(run.engine(), "LABEL4999");
  // The image is the script, the added LF and the NUL, so this position is that added LF.
  EXPECT_EQ(run.core().script.pos, script.size());  // the start of the line after it
}

}  // namespace
}  // namespace velq::test
