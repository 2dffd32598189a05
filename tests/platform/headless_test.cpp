// The headless backend: the input-script parser and the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/encoding.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"

namespace velq {
namespace {

TEST(InputScript, ParsesEveryEventKindAndOrdersByTime) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(
      ParseInputScript("# a comment line\n"
                       "# type a comment that names an event\n"
                       "  # an indented comment\n"
                       "500 click 10 20   # trailing comment\r\n"
                       "\n"
                       "100 key space\n"
                       "100 key a\n"
                       "200 type #1 of  2 \n"
                       "0 menu 40005\n"
                       "300 answer no\n"
                       "300 rclick 1 2\n"
                       "300 move 3 4\n"
                       "400 close\n"
                       "400 shot out.png\n"
                       "400 key enter\n"
                       "450 advance   # a comment\n",
                       &events, &error))
      << error;
  auto ev = [](uint32_t ms, InputKind kind) {
    InputEvent e;
    e.at_ms = ms;
    e.kind = kind;
    return e;
  };
  auto at = [&](uint32_t ms, InputKind kind, int32_t x, int32_t y) {
    InputEvent e = ev(ms, kind);
    e.x = x, e.y = y;
    return e;
  };
  auto coded = [&](uint32_t ms, InputKind kind, uint32_t code) {
    InputEvent e = ev(ms, kind);
    e.code = code;
    return e;
  };
  auto texted = [&](uint32_t ms, InputKind kind, const char* text) {
    InputEvent e = ev(ms, kind);
    e.text = text;
    return e;
  };
  InputEvent no = ev(300, InputKind::kAnswer);
  EXPECT_EQ(events,
            (std::vector<InputEvent>{
                coded(0, InputKind::kMenu, 40005), coded(100, InputKind::kKey, 0x20), coded(100, InputKind::kKey, 'a'),
                texted(200, InputKind::kType, "#1 of  2 "), no, at(300, InputKind::kRClick, 1, 2),
                at(300, InputKind::kMove, 3, 4), ev(400, InputKind::kClose), texted(400, InputKind::kShot, "out.png"),
                coded(400, InputKind::kKey, 0x0D), ev(450, InputKind::kAdvance), at(500, InputKind::kClick, 10, 20)}));
  events.clear();
  ASSERT_TRUE(ParseInputScript("7 answer yes\n8 move -3 2147483647\n9 menu 4294967295", &events, &error));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].yes);
  EXPECT_EQ(events[1], at(8, InputKind::kMove, -3, 2147483647));
  EXPECT_EQ(events[2], coded(9, InputKind::kMenu, 4294967295u));
}

TEST(InputScript, RejectsMalformedLinesNamingThem) {
  for (const char* bad :
       {"x click 1 2", "-5 click 1 2", "10 jump", "10 click 1", "10 click a b", "10 menu", "10 menu 4x", "10 key ab",
        "10 key", "10 answer maybe", "10 shot", "4294967296 close", "10 # type", "10 move 2147483648 0", "10 menu -1",
        "+5 close", "10 advance 3", "10 advance now"}) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(std::string("0 close\n") + bad + "\n", &events, &error)) << bad;
    EXPECT_NE(error.find("input line 2"), std::string::npos) << error;
  }
}

class NoFonts : public GlyphRenderer {
 public:
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

// A headless platform with its transcript in a temporary file.
struct Clock {
  explicit Clock(const std::string& input, std::optional<uint32_t> until_ms = std::nullopt) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(input, &events, &error)) << error;
    HeadlessOptions options;
    options.until_ms = until_ms;
    options.transcript = transcript;
    platform = std::make_unique<HeadlessPlatform>(options, std::move(events), fonts);
  }
  ~Clock() {
    platform.reset();
    std::fclose(transcript);
  }
  std::vector<MessageKind> Drain() {
    std::vector<MessageKind> kinds;
    Message m;
    while (platform->PeekMessage(&m)) {
      platform->TakeMessage(&m);
      kinds.push_back(m.kind);
    }
    return kinds;
  }
  FILE* transcript = std::tmpfile();
  NoFonts fonts;
  std::unique_ptr<HeadlessPlatform> platform;
};

// The arrow keys are controls, not characters: each arrives as the
// control it names, and a key that is neither stays a character.
TEST(Headless, ArrowKeysArriveAsTheControlTheyName) {
  Clock c("0 key up\n0 key down\n0 key left\n0 key right\n0 key u\n");
  HeadlessPlatform& p = *c.platform;
  std::vector<std::pair<MessageKind, uint32_t>> got;
  for (Message m; p.PeekMessage(&m);) {
    p.TakeMessage(&m);
    got.emplace_back(m.kind, m.param);
  }
  auto control = [](Control k) { return std::pair{MessageKind::kControl, static_cast<uint32_t>(k)}; };
  EXPECT_EQ(got, (std::vector<std::pair<MessageKind, uint32_t>>{control(Control::kUp),
                                                                control(Control::kDown),
                                                                control(Control::kLeft),
                                                                control(Control::kRight),
                                                                {MessageKind::kChar, 'u'}}));
  for (const char* bad : {"0 key upp", "0 key Up", "0 key up down"}) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(bad, &events, &error)) << bad;
  }
}

TEST(VirtualClock, WaitJumpsToTheNextEventOrTheDeadline) {
  Clock c("250 click 5 6\n");
  HeadlessPlatform& p = *c.platform;
  p.WaitMessage(100);  // nothing due before the deadline
  EXPECT_EQ(p.NowMs(), 100u);
  p.WaitMessage(10'000);  // the click arrives first
  EXPECT_EQ(p.NowMs(), 250u);
  EXPECT_EQ(c.Drain(),
            (std::vector<MessageKind>{MessageKind::kMouseMove, MessageKind::kLButtonDown, MessageKind::kLButtonUp}));
  int x = 0, y = 0;
  ASSERT_TRUE(p.PointerPosition(&x, &y));
  EXPECT_EQ(x * 100 + y, 506);
  p.WaitMessage(200);  // a deadline in the past returns at once
  EXPECT_EQ(p.NowMs(), 250u);
  Message m;
  EXPECT_FALSE(p.TakeMessage(&m));  // an empty poll moves the clock by 1 ms
  EXPECT_EQ(p.NowMs(), 251u);
  p.SleepMs(49);
  EXPECT_EQ(p.NowMs(), 300u);
}

TEST(VirtualClock, TimerTicksCoalesceAndStopPerIdentifier) {
  Clock c("");
  HeadlessPlatform& p = *c.platform;
  p.StartTimer(1, 100);
  p.StartTimer(2, 30);
  p.SleepMs(1000);  // ten periods of timer 1 pass without the queue being served
  std::vector<MessageKind> kinds = c.Drain();
  EXPECT_EQ(kinds.size(), 2u);  // one pending tick per timer
  p.SleepMs(100);
  p.StopTimer(2);
  Message m;
  ASSERT_TRUE(p.PeekMessage(&m));
  EXPECT_EQ(m.param, 1u);
  EXPECT_EQ(c.Drain().size(), 1u);
  p.WaitMessage(5000);  // timer 1 is still running: the wait ends at its tick
  EXPECT_EQ(p.NowMs(), 1200u);
}

TEST(VirtualClock, UntilEndsTheRunExactlyThere) {
  Clock c("", 700);
  HeadlessPlatform& p = *c.platform;
  p.SleepMs(300);
  try {
    p.WaitMessage(1'000'000);
    FAIL() << "the run went past --until";
  } catch (const EngineExit& stop) {
    EXPECT_EQ(stop.reason, ExitReason::kUntil);
    EXPECT_EQ(p.NowMs(), 700u);
  }
}

TEST(VirtualClock, LoopingStatementsStillReachUntil) {
  Clock c("", 3);
  EXPECT_THROW(for (;;) c.platform->SleepMs(0), EngineExit);
  EXPECT_EQ(c.platform->NowMs(), 3u);
}

TEST(VirtualClock, AnIdleWaitWithTheInputUsedUpEndsWithNoInput) {
  Clock c("5 key space\n");
  HeadlessPlatform& p = *c.platform;
  p.StartTimer(1, 100);  // ticks alone are not activity
  try {
    for (;;) {
      p.WaitMessage(UINT32_MAX);
      c.Drain();
    }
  } catch (const EngineExit& stop) {
    EXPECT_EQ(stop.reason, ExitReason::kNoInput);
    EXPECT_EQ(p.NowMs(), 600'005u);
  }
}

TEST(VirtualClock, ATimedWaitLongerThanTheIdleLimitRunsToItsEnd) {
  Clock c("");
  HeadlessPlatform& p = *c.platform;
  p.StartTimer(1, 100);
  for (;;) {  // a 15-minute wait, woken by every tick
    p.WaitMessage(900'000);
    c.Drain();
    if (p.NowMs() >= 900'000) break;
  }
  EXPECT_EQ(p.NowMs(), 900'000u);
  EXPECT_THROW(  // then a wait only input could end, and none is left
      for (;;) {
        p.WaitMessage(UINT32_MAX);
        c.Drain();
      },
      EngineExit);
  EXPECT_EQ(p.NowMs(), 900'001u);
}

TEST(Headless, BoxesTakeQueuedAnswersAndTypedEntries) {
  Clock c("0 answer no\n0 type hello world\n0 type 名前は花子\n");
  HeadlessPlatform& p = *c.platform;
  EXPECT_FALSE(p.MessageBoxYesNo("q", "one?"));
  EXPECT_TRUE(p.MessageBoxYesNo("q", "two?"));  // unanswered boxes get yes
  EXPECT_EQ(p.TakeTypedEntry(), "hello world");
  EXPECT_EQ(p.TakeTypedEntry(), "名前は花子");  // converted, and checked, by the dialog
  EXPECT_THROW(p.TakeTypedEntry(), EngineExit);
}

TEST(Headless, ADialogWaitsOnTheClockForTheNextEntryAndKeepsClicksFromTheGame) {
  Clock c("100 click 5 6\n200 type a\n300 click 7 8\n");
  HeadlessPlatform& p = *c.platform;
  EXPECT_EQ(p.TakeTypedEntry(), "a");
  EXPECT_EQ(p.NowMs(), 200u);
  EXPECT_TRUE(c.Drain().empty());  // the click behind the dialog went nowhere
  int x = 0, y = 0;
  ASSERT_TRUE(p.PointerPosition(&x, &y));
  EXPECT_EQ(std::pair(x, y), std::pair(5, 6));   // but the pointer did move
  EXPECT_THROW(p.TakeTypedEntry(), EngineExit);  // no `type` line left: at once
  EXPECT_EQ(p.NowMs(), 200u);
  p.SleepMs(100);  // the dialog is closed: clicks reach the game again
  EXPECT_EQ(c.Drain(),
            (std::vector<MessageKind>{MessageKind::kMouseMove, MessageKind::kLButtonDown, MessageKind::kLButtonUp}));
}

// An advance that clicks at (x, y); nothing while `*takes` is false.
AdvancePoint At(int32_t x, int32_t y, bool* takes = nullptr) {
  return [=]() -> std::optional<WindowPoint> {
    if (takes && !*takes) return std::nullopt;
    return WindowPoint{x, y};
  };
}

const std::vector<MessageKind> kClickMessages = {MessageKind::kMouseMove, MessageKind::kLButtonDown,
                                                 MessageKind::kLButtonUp};

TEST(Headless, AnAdvanceWaitsForAWaitThatTakesAClickOnePerWait) {
  Clock c("100 advance\n100 advance\n");
  HeadlessPlatform& p = *c.platform;
  p.SleepMs(200);
  p.BeginPlayerWait(PlayerWaitKind::kTimer, {});  // a pause takes none
  EXPECT_TRUE(c.Drain().empty());
  p.EndPlayerWait();
  bool takes = false;
  p.BeginPlayerWait(PlayerWaitKind::kClick, At(5, 6, &takes));  // not now (autoclick)
  EXPECT_TRUE(c.Drain().empty());
  takes = true;
  EXPECT_EQ(c.Drain(), kClickMessages);  // asked again at the next look
  int x = 0, y = 0;
  p.PointerPosition(&x, &y);
  EXPECT_EQ(WindowPoint(x, y), WindowPoint(5, 6));
  EXPECT_TRUE(c.Drain().empty());  // the second is for the next wait
  // A menu over the wait takes it; the wait under it gets none more.
  p.BeginPlayerWait(PlayerWaitKind::kChoice, At(30, 40));
  EXPECT_EQ(c.Drain(), kClickMessages);
  p.EndPlayerWait();
  EXPECT_TRUE(c.Drain().empty());
  p.EndPlayerWait();
  EXPECT_EQ(p.HeldAdvances(), 0u);
  EXPECT_EQ(p.NowMs(), 200u);
}

TEST(Headless, AnAdvanceDueDuringAWaitIsDeliveredThenAndHeldOnesDoNotKeepARunAlive) {
  Clock c("300 advance\n400 advance\n");
  HeadlessPlatform& p = *c.platform;
  p.BeginPlayerWait(PlayerWaitKind::kButton, At(1, 2));
  p.WaitMessage(UINT32_MAX);
  EXPECT_EQ(p.NowMs(), 300u);
  EXPECT_EQ(c.Drain(), kClickMessages);
  p.EndPlayerWait();
  // The second is held through a pause; with the input used up and nothing
  // happening the run ends as any idle one does.
  p.BeginPlayerWait(PlayerWaitKind::kTimer, {});
  EXPECT_THROW(for (;;) p.WaitMessage(UINT32_MAX), EngineExit);
  EXPECT_EQ(p.HeldAdvances(), 1u);
  std::rewind(c.transcript);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, c.transcript), nullptr);
  EXPECT_STREQ(line, "0 wait: button\n");
}

}  // namespace
}  // namespace velq
