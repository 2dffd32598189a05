// The parameter readers, driven directly on a small image.
#include "core/readers.h"

#include <functional>
#include <string>

#include "core/conditions.h"
#include "core_test_support.h"

namespace velq::test {
namespace {

// Holds one CoreRun and drives the readers on its engine without loading a file or running
// statements. A test calls Image to set the text and rewind to 0, calls a reader, and checks the
// result together with at() or pos(), which show how much was consumed. Image replaces only the
// text and the position, so variables set earlier in a test still hold for its later images.
class ReadersTest : public testing::Test {
 protected:
  // Makes `utf8` (converted to Shift-JIS) the script image, read from 0.
  void Image(const std::string& utf8) {
    std::string sjis = Sjis(utf8);
    e().core.script.text.assign(sjis.begin(), sjis.end());
    // Ends the image as a NUL byte, so at() still has a byte to index when a reader has consumed
    // the whole text.
    e().core.script.text.push_back('\0');
    e().core.script.pos = 0;
  }
  Engine& e() { return run_.engine(); }
  uint32_t pos() { return e().core.script.pos; }
  // Indexes without a bounds check, so the position must be below the size of the text.
  char at() { return e().core.script.text[pos()]; }
  // Returns the message even when the run did not end fatally. The failed expectation is then
  // recorded and the caller's comparison still runs.
  std::string Fatal(std::function<void()> f) {
    EXPECT_EQ(run_.Guard(f), ExitReason::kFatal);
    return run_.Fatal();
  }
  CoreRun run_;
  // Shared by the token, string and label reads of a test, so each result is checked before the
  // next read reuses it.
  ReadBuffer buffer_;
};

TEST_F(ReadersTest, TokensFoldAndStopAtNonNameBytes) {
  Image("  GoTo_2x*next");
  EXPECT_EQ(ReadToken(e(), buffer_), "goto_2x");
  EXPECT_EQ(at(), '*');
  Image("\t9abc");
  EXPECT_EQ(ReadToken(e(), buffer_), "");  // a digit cannot start a token
  // The tab is consumed although no token follows, and the 9 is left for whatever reads next.
  EXPECT_EQ(pos(), 1u);
  Image("abcあ");
  EXPECT_EQ(ReadToken(e(), buffer_), "abc");
  // 254 bytes is the longest token accepted; 255 ends the run, as the "token too long" case below
  // shows.
  Image(std::string(254, 'Q') + " :");
  EXPECT_EQ(ReadToken(e(), buffer_), std::string(254, 'q'));
  EXPECT_EQ(at(), ':');  // blanks behind the token are skipped, separators are not
}

TEST_F(ReadersTest, NumbersReadLiteralsVariablesAndLeaveTheRest) {
  e().core.vars.num[3] = 7;
  e().core.vars.num[7] = -12;
  // Resolved from the inside out: %3 holds 7, so the outer marker reads %7, which is -12. The
  // blanks behind the number are skipped up to the comma.
  Image("%%3  ,x");
  EXPECT_EQ(ReadNumber(e()), -12);
  EXPECT_EQ(at(), ',');
  Image("% % 3\t,x");  // blanks may stand between the markers
  EXPECT_EQ(ReadNumber(e()), -12);
  EXPECT_EQ(at(), ',');
  // Variable 0 holds 0, so each further marker reads variable 0 again and the result stays 0 at
  // whatever depth.
  Image(std::string(300000, '%') + "0 :");  // a damaged script's long chain reads without recursion
  EXPECT_EQ(ReadNumber(e()), 0);
  EXPECT_EQ(at(), ':');
  Image("-%3");
  EXPECT_EQ(ReadNumber(e()), 0);
  EXPECT_EQ(at(), '%');  // a lone sign reads 0 and consumes only itself
  Image("-2147483648");
  EXPECT_EQ(ReadNumber(e()), INT32_MIN);
  Image("999999999999999999");  // 18 digits wrap around
  // The low 32 bits are 0xA763FFFF, which is -1486618625 when signed. One digit more is an error,
  // not a wrap.
  EXPECT_EQ(ReadNumber(e()), static_cast<int32_t>(999999999999999999LL & 0xFFFFFFFF));
}

TEST_F(ReadersTest, StringsAcceptTheLimitAndJapaneseText) {
  e().core.vars.str[2] = Sjis("太郎");
  Image("$2 ,");
  EXPECT_EQ(Utf8FromSjis(std::string(ReadString(e(), buffer_))), "太郎");
  EXPECT_EQ(at(), ',');
  Image("\"a:b;c\"x");  // separators inside quotes belong to the string
  EXPECT_EQ(ReadString(e(), buffer_), "a:b;c");
  EXPECT_EQ(at(), 'x');
  Image("\"" + std::string(254, 'z') + "\"");
  EXPECT_EQ(ReadString(e(), buffer_).size(), 254u);
  // The terminator stands right behind the 254 bytes, so the buffer needs room for at least 255.
  EXPECT_EQ(buffer_.c_str()[254], '\0');
}

TEST_F(ReadersTest, LabelsComeFromStarNamesOrStrings) {
  e().core.vars.str[3] = "*Scene2";
  Image("*Next  :");
  EXPECT_EQ(ReadLabel(e(), buffer_), "next");
  EXPECT_EQ(at(), ':');
  Image("$3");
  EXPECT_EQ(ReadLabel(e(), buffer_), "Scene2");  // folded only when looked up
  Image("\"*Foo\"");
  // The star is dropped from a string label but its case is kept, whereas the bare *Next above
  // comes back folded.
  EXPECT_EQ(ReadLabel(e(), buffer_), "Foo");
}

TEST_F(ReadersTest, ColoursAreSixHexDigitsAndDoNotMoveThePosition) {
  Image("#ffcc00,#FFCC00");
  // The offset names the first digit, not the '#': the second colour has its '#' at 8 and its
  // digits from 9.
  EXPECT_EQ(ReadColor(e(), 1), 0xFFCC00u);
  EXPECT_EQ(ReadColor(e(), 9), 0xFFCC00u);
  EXPECT_EQ(pos(), 0u);
  // A wrong last digit, too few digits, and a line end among the digits all give the same message.
  for (const char* bad : {"#ffcc0g", "#ffcc", "#ffc\nc00"}) {
    Image(bad);
    EXPECT_EQ(Fatal([&] { ReadColor(e(), 1); }),
              "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。")
        << bad;
  }
}

TEST_F(ReadersTest, CommaAndBlankSkippers) {
  Image(" \t, 5");
  ExpectComma(e());
  // ExpectComma skips the blanks before the comma but stops directly behind it, leaving the next
  // blank for the following reader.
  EXPECT_EQ(at(), ' ');
  Image(" \t\n\n x");
  SkipBlanks(e());
  EXPECT_EQ(at(), '\n');
  SkipBlanksAndNewlines(e());
  EXPECT_EQ(at(), 'x');
}

TEST_F(ReadersTest, ByteAtPosIsNulAtAndPastTheEnd) {
  Image("ab");
  EXPECT_EQ(ByteAtPos(e()), 'a');
  e().core.script.pos = 2;
  EXPECT_EQ(ByteAtPos(e()), '\0');
  e().core.script.pos = 100;  // never reached by the readers, but never read either
  EXPECT_EQ(ByteAtPos(e()), '\0');
  // Without even the NUL, position 0 is already past the end; at() could not be used here.
  e().core.script.text.clear();
  e().core.script.pos = 0;
  EXPECT_EQ(ByteAtPos(e()), '\0');
}

TEST_F(ReadersTest, OptionalCommaAndColourAtThePosition) {
  Image("  , x");
  EXPECT_TRUE(TakeOptionalComma(e()));
  EXPECT_FALSE(TakeOptionalComma(e()));
  // Checked only after both calls, so the test leaves open which of them consumed the blank behind
  // the comma.
  EXPECT_EQ(at(), 'x');
  Image("#12ab3F,");
  EXPECT_EQ(ReadColorAtPos(e()), 0x12AB3Fu);
  // Unlike ReadColor, this form starts on the '#' and moves past the digits.
  EXPECT_EQ(at(), ',');
}

TEST_F(ReadersTest, VariableTargetsNeedTheirMarkerAndANumberInRange) {
  struct Case {
    const char* image;
    char marker;
    int32_t number;     // -1: fatal
    const char* fatal;  // expected message when fatal
  };
  const Case cases[] = {
      {"  %12,", '%', 12, ""},
      {"$4095", '$', 4095, ""},
      {"%%3", '%', 7, ""},  // %3 holds 7
      {"$1", '%', -1, "構文エラー: 数字変数です。"},
      {"12", '$', -1, "構文エラー: 数字変数です。"},
      {"", '%', -1, "構文エラー: 数字変数です。"},
      {"%4096", '%', -1, "構文エラー: 変数番号4096は範囲外です（0～4095）。"},
  };
  for (const Case& c : cases) {
    Image(c.image);
    e().core.vars.num[3] = 7;
    // Valid targets run from 0 to 4095, so a negative number is free to mark the fatal cases. The
    // caller's text appears only when the marker is missing; a number out of range has a message
    // of its own.
    if (c.number >= 0) {
      EXPECT_EQ(ReadVariableTarget(e(), c.marker, "数字変数です。"), c.number) << c.image;
    } else {
      EXPECT_EQ(Fatal([&] { ReadVariableTarget(e(), c.marker, "数字変数です。"); }), c.fatal) << c.image;
    }
  }
  Image(" \t$2");
  EXPECT_EQ(TargetMarker(e()), '$');
  EXPECT_EQ(pos(), 2u);  // only the blanks are consumed
}

// Each Try form fails where its reader ends the run: the same error, with
// the read position left at the same place, and nothing thrown.
TEST_F(ReadersTest, TryFormsReportWhatTheReadersEndTheRunWith) {
  struct Case {
    const char* name;
    std::string image;
    std::function<void()> read;
    std::function<bool(ReadFailure*)> try_read;
  };
  // The lambdas below capture these by reference as output places, so they must outlive the table
  // of cases.
  int32_t n = 0;
  bool holds = false;
  uint32_t color = 0;
  std::string_view label;
  TextLine line;
  auto token = [&] { ReadToken(e(), buffer_); };
  auto try_token = [&](ReadFailure* f) { return TryReadToken(e(), buffer_, f); };
  auto number = [&] { ReadNumber(e()); };
  auto try_number = [&](ReadFailure* f) { return TryReadNumber(e(), &n, f); };
  auto string = [&] { ReadString(e(), buffer_); };
  auto try_string = [&](ReadFailure* f) { return TryReadString(e(), buffer_, f); };
  auto read_label = [&] { ReadLabel(e(), buffer_); };
  auto try_label = [&](ReadFailure* f) { return TryReadLabel(e(), buffer_, &label, f); };
  // Both callables of a row must make the same read with the same arguments, or comparing their
  // error and position would prove nothing.
  const Case cases[] = {
      {"token too long", " " + std::string(255, 'a') + " x", token, try_token},
      {"19 digits", "-1234567890123456789", number, try_number},
      {"no such number alias", " nosuch", number, try_number},
      {"no number at all", " ,", number, try_number},
      {"variable out of range", "%%4096", number, try_number},
      {"string runs to the line end", "\"abc\ndef\"", string, try_string},
      {"string of 255 bytes", "\"" + std::string(255, 'x') + "\"", string, try_string},
      {"no such string alias", "nosuch", string, try_string},
      {"string variable out of range", "$4096", string, try_string},
      {"string variable alias unknown", "$nosuch", string, try_string},
      {"label without a star", "next", read_label, try_label},
      {"label string without a star", "\"next\"", read_label, try_label},
      {"label name too long", "*" + std::string(255, 'b'), read_label, try_label},
      {"colour", "#ffcc0g", [&] { ReadColorAtPos(e()); },
       [&](ReadFailure* f) { return TryReadColorAtPos(e(), &color, f); }},
      {"comma", "  x, 1", [&] { ExpectComma(e()); }, [&](ReadFailure* f) { return TryExpectComma(e(), f); }},
      {"variable target", " $1", [&] { ReadVariableTarget(e(), '%', "数字変数です。"); },
       [&](ReadFailure* f) { return TryReadVariableTarget(e(), '%', "数字変数です。", &n, f); }},
      {"condition operator", "%1 ! 2", [&] { EvaluateCondition(e()); },
       [&](ReadFailure* f) { return TryEvaluateCondition(e(), &holds, f); }},
      {"condition word", "fchx 1", [&] { EvaluateCondition(e()); },
       [&](ReadFailure* f) { return TryEvaluateCondition(e(), &holds, f); }},
      {"text line variable", "あ%nosuchい", [&] { ExpandTextLine(e(), line); },
       [&](ReadFailure* f) { return TryExpandTextLine(e(), line, f); }},
      {"text line too long", std::string(600, 'x'), [&] { ExpandTextLine(e(), line); },
       [&](ReadFailure* f) { return TryExpandTextLine(e(), line, f); }},
  };
  for (const Case& c : cases) {
    Image(c.image);
    const std::string fatal = Fatal(c.read);
    // Saved before the next Image call, which sets the position back to 0.
    const uint32_t stopped_at = pos();
    // The first read may have moved the position, so the Try form gets a fresh image and starts
    // from the same place.
    Image(c.image);
    ReadFailure failure;
    EXPECT_FALSE(c.try_read(&failure)) << c.name;
    // The failure holds title and message apart and in Shift-JIS; converted and joined by ": "
    // they must equal the line the fatal exit gave.
    EXPECT_EQ(Utf8FromSjis(failure.title) + ": " + Utf8FromSjis(failure.message), fatal) << c.name;
    EXPECT_EQ(pos(), stopped_at) << c.name;
  }
}

// A Try form that succeeds reads exactly as its reader.
TEST_F(ReadersTest, TryFormsReadGoodParametersAsTheReadersDo) {
  Image("%%3 , \"abc\" , *Next , #ffcc00 x");
  e().core.vars.num[3] = 7;
  e().core.vars.num[7] = -5;
  ReadFailure failure;
  int32_t n = 0;
  // %3 holds 7 and %7 holds -5. Each read starts where the one before stopped, so these are
  // assertions: after one failure the later results would mean nothing.
  ASSERT_TRUE(TryReadNumber(e(), &n, &failure));
  EXPECT_EQ(n, -5);
  ASSERT_TRUE(TryExpectComma(e(), &failure));
  ASSERT_TRUE(TryReadString(e(), buffer_, &failure));
  EXPECT_EQ(buffer_.view(), "abc");
  ASSERT_TRUE(TryExpectComma(e(), &failure));
  std::string_view label;
  ASSERT_TRUE(TryReadLabel(e(), buffer_, &label, &failure));
  EXPECT_EQ(label, "next");
  ASSERT_TRUE(TryExpectComma(e(), &failure));
  // Brings the position onto the '#', where the colour read is to start.
  SkipBlanks(e());
  uint32_t color = 0;
  ASSERT_TRUE(TryReadColorAtPos(e(), &color, &failure));
  EXPECT_EQ(color, 0xFFCC00u);
  EXPECT_EQ(at(), ' ');
  // One failure object served all the calls, so this shows that none of the successful reads wrote
  // to it.
  EXPECT_TRUE(failure.title.empty() && failure.message.empty());
}

}  // namespace
}  // namespace velq::test
