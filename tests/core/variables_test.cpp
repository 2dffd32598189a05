// Assignment, arithmetic, strings, bounds, aliases and the random generator.
#include <string>

#include "core/readers.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

struct NumberCase {
  const char* body;  // game statements; the script ends after them
  int variable;
  int32_t expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << c.body;
}

class NumberResultTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberResultTest, StoresExpectedValue) {
  CoreRun run;
  EXPECT_EQ(run.RunGame(std::string(GetParam().body) + "\nend\n"), ExitReason::kEnd) << run.Fatal();
  EXPECT_EQ(run.Num(GetParam().variable), GetParam().expected) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Core, NumberResultTest,
    testing::Values(
        NumberCase{"mov %1, 007", 1, 7}, NumberCase{"mov %1, -0", 1, 0}, NumberCase{"mov %1, +5", 1, 5},
        // 18 digits wrap to 32 bits: 123456789012345678 mod 2^32.
        NumberCase{"mov %1, 123456789012345678", 1, static_cast<int32_t>(123456789012345678LL & 0xFFFFFFFF)},
        NumberCase{"mov %1, 4294967295", 1, -1},
        // A sign without digits reads 0 and leaves %2 as the next statement: a text line.
        NumberCase{"mov %2, 9 : mov %1, -%2 end", 1, 0}, NumberCase{"mov %5, 3 : mov %%5, 1", 3, 1},
        NumberCase{"mov %1, 2147483647 : inc %1", 1, INT32_MIN}, NumberCase{"mov %1, -7 : div %1, 2", 1, -3},
        NumberCase{"mov %1, -7 : mod %1, 2", 1, -1}, NumberCase{"mov %1, 7 : mod %1, -2", 1, 1},
        NumberCase{"mov %1, -2147483648 : div %1, -1", 1, INT32_MIN},
        NumberCase{"mov %1, -2147483648 : mod %1, -1", 1, 0}, NumberCase{"mov %1, 65536 : mul %1, 65536", 1, 0},
        NumberCase{"mov %1, 3 : mul %1, -4", 1, -12}, NumberCase{"mov %1, 3 : sub %1, 5", 1, -2},
        NumberCase{"mov %1, 3 : add %1, 5", 1, 8}, NumberCase{"mov %1, -2147483648 : sub %1, 1", 1, INT32_MAX},
        NumberCase{"mov $1, \"太郎\" : add $1, \"です\" : len %2, $1", 2, 8}, NumberCase{"len %2, \"\"", 2, 0},
        NumberCase{"cmp %1, \"abc\", \"abd\"", 1, -1}, NumberCase{"cmp %1, \"ab\", \"abc\"", 1, -1},
        NumberCase{"cmp %1, \"abc\", \"abc\"", 1, 0}, NumberCase{"cmp %1, \"abd\", \"abc\"", 1, 1},
        // Bytes compare unsigned: a Shift-JIS lead byte is above ASCII.
        NumberCase{"cmp %1, \"あ\", \"z\"", 1, 1}, NumberCase{"rnd %1, 1", 1, 0},
        NumberCase{"mov %1, 1 : mov %2, 2 : mov %3, 3 : mov %4, 4 : mov %1, %4", 1, 4}));

TEST(VariablesTest, AddOfAStringToItselfDoublesIt) {
  CoreRun run;
  EXPECT_EQ(run.RunGame("mov $1, \"ab\" : add $1, $1 : add $1, $1\nend"), ExitReason::kEnd);
  EXPECT_EQ(run.Str(1), "abababab");
}

TEST(VariablesTest, IntLimitClampsAtTheNextNumericAssignment) {
  CoreRun run;
  const std::string script =
      "*define\nintlimit 5, 0, 10\nintlimit 6, 10, 0\nintlimit 7, 0, -1\ngame\n*start\n"
      "mov %5, 20 : mov %6, 5 : mov %7, 99\n"
      "len %5, \"abcdefghijklmnop\" : mov %10, %5\n"
      "mov %1, 0 : mov %11, %5\nend\n";
  EXPECT_EQ(run.Run(script), ExitReason::kEnd) << run.Fatal();
  EXPECT_EQ(run.Num(6), 10);   // the lower bound is applied last
  EXPECT_EQ(run.Num(7), 99);   // an upper bound of -1 means no bounds
  EXPECT_EQ(run.Num(10), 16);  // no clamp after len
  EXPECT_EQ(run.Num(11), 10);  // clamped by the next assignment of any variable
  EXPECT_EQ(run.Num(5), 10);
}

TEST(VariablesTest, AliasesAreFoldedAndUsableWhereNumbersAndStringsGo) {
  CoreRun run;
  const std::string script =
      "*define\nnumalias MAX, 10\nnumalias twice, max\nstralias hero, \"太郎\"\nstralias mov, \"名前\"\n"
      "numalias mov, 3\ngame\n*start\n"
      "mov %1, MAX : mov %max, 3 : mov %2, twice : mov $1, HERO : mov $2, mov : mov %3, mov\nend\n";
  EXPECT_EQ(run.Run(script), ExitReason::kEnd) << run.Fatal();
  EXPECT_EQ(run.Num(1), 10);
  EXPECT_EQ(run.Num(10), 3);
  EXPECT_EQ(run.Num(2), 10);
  EXPECT_EQ(run.Str(1), "太郎");
  EXPECT_EQ(run.Str(2), "名前");  // alias names may equal command names
  EXPECT_EQ(run.Num(3), 3);
}

TEST(VariablesTest, DefineBlockValuesOfLocalVariablesAreClearedBeforeTheGame) {
  CoreRun run;
  EXPECT_EQ(run.Run("*define\nmov %1, 5\nmov %200, 6\nmov $3, \"x\"\ngame\n*start\nend\n"), ExitReason::kEnd);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.Num(200), 6);
  EXPECT_EQ(run.Str(3), "");
}

TEST(VariablesTest, RandomNumbersFollowTheCLibraryGenerator) {
  CoreRun run;
  run.game().WriteScript("0.txt",
                         "*define\ngame\n*start\nrnd %1, 32768 : rnd %2, 32768 : rnd2 %3, -5, -3 : rnd %4, -10\nend\n");
  run.Load();
  SeedRandom(run.engine(), 1);
  auto exit = run.Guard([&] {
    JumpToLabel(run.engine(), "start");
    RunInterpreter(run.engine(), RunMode::kGame);
  });
  EXPECT_EQ(exit, ExitReason::kEnd);
  // srand(1): the first two rand() values of the Microsoft C library.
  EXPECT_EQ(run.Num(1), 41);
  EXPECT_EQ(run.Num(2), 18467);
  // Third draw 6334: 6334 mod 3 = 1, so -5 + 1.
  EXPECT_EQ(run.Num(3), -4);
  // Fourth draw 26500 mod -10 keeps the sign of the draw: 0.
  EXPECT_EQ(run.Num(4), 0);
}

TEST(VariablesTest, LongStringVariablesAreCutWhenUsedAsParameters) {
  CoreRun run;
  // 100 x "あ" (200 bytes) doubled is 400 bytes; as a parameter it is cut
  // to 255 bytes without splitting a two-byte character: 254.
  std::string a;
  for (int i = 0; i < 100; ++i) a += "あ";
  EXPECT_EQ(run.RunGame("mov $1, \"" + a + "\" : add $1, $1 : len %1, $1 : mov $2, $1 : len %2, $2\nend"),
            ExitReason::kEnd)
      << run.Fatal();
  EXPECT_EQ(run.core().vars.str[1].size(), 400u);
  EXPECT_EQ(run.Num(1), 254);
  EXPECT_EQ(run.Num(2), 254);
}

TEST(VariablesTest, GetregAndGetiniGiveEmptyStringsWhenNothingIsFound) {
  CoreRun run;
  EXPECT_EQ(run.RunGame("mov $1, \"x\" : mov $2, \"y\"\n"
                        "getreg $1, \"Software\\NoSuchKey\", \"x\" : getini $2, \"nosuch.ini\", \"s\", \"k\"\nend"),
            ExitReason::kEnd)
      << run.Fatal();
  EXPECT_EQ(run.Str(1), "");
  EXPECT_EQ(run.Str(2), "");
}

}  // namespace
}  // namespace velq::test
