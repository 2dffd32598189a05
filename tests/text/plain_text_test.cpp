// The text handed to reading aids: the plain text of a line, and the lines,
// choice lists and page breaks the text display hands out as it draws.
#include "text/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_out.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

struct PlainCase {
  std::string line;   // UTF-8, converted to Shift-JIS
  std::string plain;  // what is handed out
};

TEST(PlainTextTest, EscapesAreTakenOutAsTheDisplayTakesThem) {
  const PlainCase cases[] = {
      {"こんにちは", "こんにちは"},
      {"「あ」@「い」\\", "「あ」「い」"},         // click and page marks
      {"#FF0000赤い#FFFFFF字", "赤い字"},          // colours
      {"!s0速く!sd普通!s遅く", "速く普通遅く"},    // speeds, `!s` without digits too
      {"待つ!w500待たない!d300", "待つ待たない"},  // waits with digits
      {"!dx", "dx"},                               // no digits: only the `!` goes
      {"_「ね」", "「ね」"},                       // no automatic wait
      {"続く/", "続く"},                           // the line goes on in the next
      {"ＡＢＣ全角", "ＡＢＣ全角"},                // full-width
      {"ｶﾀｶﾅ", "ｶﾀｶﾅ"},                            // half-width katakana, one byte each
      {"Hello world", "Hello world"},              // a blank sharing a cell is drawn
      {"AB  CD", "ABCD"},                          // blanks at a cell start are not
      {"\u3000　字下げ", "\u3000　字下げ"},        // full-width blanks are characters
      {"1あ", "1あ"},                              // a lone single-byte character
      {"A@B", "A@B"},                              // the partner of a cell is drawn, whatever it is
      {"", ""},
  };
  for (const PlainCase& c : cases) EXPECT_EQ(PlainTextOfLine(Sjis(c.line)), c.plain) << c.line;
  // A lead byte cut off by the end, and anything after a NUL, are not text.
  EXPECT_EQ(PlainTextOfLine(Sjis("あ") + "\x82"), "あ");
  EXPECT_EQ(PlainTextOfLine(Sjis("あ") + std::string(1, '\0') + Sjis("い")), "あ");
  EXPECT_EQ(PlainTextOfChoice(Sjis(" はい  ")), "はい");
  EXPECT_EQ(PlainTextOfChoice(Sjis("A B@")), "A B@");
}

// Records what the display hands out, one string an event.
class RecordingTextOut : public TextOut {
 public:
  void LineShown(std::string_view utf8) override { events.push_back("line " + std::string(utf8)); }
  void ChoicesShown(const std::vector<std::string>& items) override {
    std::string joined = "choices";
    for (const std::string& item : items) joined += " [" + item + "]";
    events.push_back(joined);
  }
  void PageBreak() override { events.push_back("page"); }
  std::vector<std::string> events;
};

struct FlowCase {
  std::vector<std::string> lines;  // shown one after the other
  std::vector<std::string> events;
};

TEST(PlainTextTest, TheDisplayHandsOutEachLineAsItStopsForThePlayer) {
  const FlowCase cases[] = {
      {{"一行目", "二行目"}, {"line 一行目", "line 二行目"}},
      // Handed out when the wait starts, so a tool shows what the player reads.
      {{"「あ」@「い」@"}, {"line 「あ」", "line 「い」"}},
      {{"読む\\", "次の頁"}, {"line 読む", "page", "line 次の頁"}},
      // A continued line leaves with the one it continues.
      {{"前半/", "後半@"}, {"line 前半後半"}},
      {{"ABC", "DE"}, {"line ABCDE"}},  // a lone last character: the row goes on
      {{"#FF0000!s0_色@"}, {"line 色"}},
      {{"!w10", "字"}, {"line 字"}},  // nothing drawn: nothing handed out
      // The automatic wait of the click string.
      {{"はい。いいえ。"}, {"line はい。", "line いいえ。"}},
  };
  for (const FlowCase& c : cases) {
    TextFixture f;
    RecordingTextOut out;
    f.platform().SetLineOutput(&out);
    Engine& e = f.engine();
    e.text.window.speed_ms = 0;
    e.text.autoclick_on = 1;
    e.text.autoclick_ms = 5;
    e.text.click_chars = Sjis("。");
    for (const std::string& line : c.lines) ASSERT_EQ(f.Show(line), "") << line;
    EXPECT_EQ(out.events, c.events) << c.lines[0];
  }
}

TEST(PlainTextTest, NothingIsHandedOutWithoutAReceiverAndTheTranscriptIsUnchanged) {
  TextFixture with, without;
  RecordingTextOut out;
  with.platform().SetLineOutput(&out);
  for (TextFixture* f : {&with, &without}) {
    f->engine().text.window.speed_ms = 0;
    ASSERT_EQ(f->Show("#FF0000赤/"), "");
    ASSERT_EQ(f->Show("字"), "");
  }
  EXPECT_EQ(out.events, std::vector<std::string>{"line 赤字"});
  EXPECT_EQ(with.Transcript(), without.Transcript());
}

}  // namespace
}  // namespace velq::test
