// The window procedure's input flags and positions.
#include "core/fatal.h"
#include "shell_fixture.h"

namespace velq {
namespace {

using test::ShellFixture;

struct FlagCase {
  const char* name;
  MessageKind kind;
  uint32_t param;
  int32_t skip_before;
  int32_t left, right, skip_after;
  // True if the message's position must be stored as both the click and the mouse position.
  bool records_click;
};

TEST(WindowProc, ButtonsAndKeysSetTheInputFlags) {
  // A release during skipping ends the skipping and stores no position; the left one still raises
  // its click flag, the right one does not. A press stores its position but raises no flag and
  // leaves skipping as it was.
  const FlagCase cases[] = {
      {"left release", MessageKind::kLButtonUp, 0, 0, 1, 0, 0, true},
      {"left release ends skipping, still a click", MessageKind::kLButtonUp, 0, 1, 1, 0, 0, false},
      {"right release", MessageKind::kRButtonUp, 0, 0, 0, 1, 0, true},
      {"right release only ends skipping", MessageKind::kRButtonUp, 0, 1, 0, 0, 0, false},
      {"left press records only", MessageKind::kLButtonDown, 0, 1, 0, 0, 1, true},
      {"right press records only", MessageKind::kRButtonDown, 0, 0, 0, 0, 0, true},
      {"space", MessageKind::kChar, ' ', 0, 1, 0, 0, false},
      {"enter", MessageKind::kChar, '\r', 0, 1, 0, 0, false},
      {"another key", MessageKind::kChar, 'a', 0, 0, 0, 0, false},
      {"line feed is not enter", MessageKind::kChar, '\n', 0, 0, 0, 0, false},
  };
  for (const FlagCase& c : cases) {
    // The flags stay set until something else clears them, so a shared shell would carry one case
    // into the next.
    ShellFixture f;
    f.shell().skip_to_choice = c.skip_before;
    f.Send(c.kind, 123, 45, c.param);
    EXPECT_EQ(f.shell().left_click, c.left) << c.name;
    EXPECT_EQ(f.shell().right_click, c.right) << c.name;
    EXPECT_EQ(f.shell().skip_to_choice, c.skip_after) << c.name;
    EXPECT_EQ(f.shell().click_x == 123 && f.shell().click_y == 45, c.records_click) << c.name;
    EXPECT_EQ(f.shell().mouse_x == 123 && f.shell().mouse_y == 45, c.records_click) << c.name;
    EXPECT_EQ(f.shell().last_message, c.kind) << c.name;
  }
}

TEST(WindowProc, MouseMovesAreNotClicksAndFlagsWaitForTheirReader) {
  ShellFixture f;
  f.Send(MessageKind::kLButtonUp, 10, 20);
  f.Send(MessageKind::kMouseMove, 300, 200);
  f.Send(MessageKind::kTimer, 0, 0, kMainTimerId);
  // Packs both coordinates in one number: 300 * 1000 + 200 is 300200. The timer message came last
  // with position (0, 0) and did not replace it.
  EXPECT_EQ(f.shell().mouse_x * 1000 + f.shell().mouse_y, 300200);
  EXPECT_EQ(f.shell().click_x * 1000 + f.shell().click_y, 10020);
  EXPECT_EQ(f.shell().left_click, 1);  // nothing here clears it
  EXPECT_EQ(f.shell().last_message, MessageKind::kTimer);
}

TEST(WindowProc, ScriptedInputReachesTheFlagsThroughThePump) {
  ShellFixture f("0 click 40 50\n0 key enter\n0 rclick 7 8\n");
  f.PumpAll();
  EXPECT_EQ(f.shell().left_click, 1);
  EXPECT_EQ(f.shell().right_click, 1);
  // The right click at (7, 8) came last, so 7 * 100 + 8 = 708; the left flag is still set from the
  // first click.
  EXPECT_EQ(f.shell().click_x * 100 + f.shell().click_y, 708);
  EXPECT_EQ(f.shell().last_message, MessageKind::kRButtonUp);
  EXPECT_FALSE(PumpOneMessage(f.e()));
}

TEST(WindowProc, PaintCopiesTheDisplaySurfaceUnlessAMovieOwnsTheWindow) {
  ShellFixture f;
  f.e().graphics.display.Create(640, 480, 24);
  f.e().graphics.display.Fill(kScreenRect, 0x12, 0x34, 0x56);
  f.e().sound.movie_playing = 1;
  f.Send(MessageKind::kPaint);
  // The display is filled with 0x12 in this byte, so 0 shows that nothing was copied.
  EXPECT_EQ(f.platform().Picture().PixelAt(5, 5)[2], 0);
  f.e().sound.movie_playing = 0;
  f.Send(MessageKind::kPaint);
  // The last pixel of the 640 by 480 picture: the copy has to reach the far corner. Bytes are
  // stored blue, green, red.
  const uint8_t* p = f.platform().Picture().PixelAt(639, 479);
  EXPECT_EQ((p[2] << 16) | (p[1] << 8) | p[0], 0x123456);
}

TEST(QuitConfirmation, NoKeepsTheGameAndRestartsTheTimer) {
  ShellFixture f("0 answer no\n");
  f.platform().StartTimer(kMainTimerId, kMainTimerPeriodMs);
  // Half a period passes before the question, so a timer left running would tick at 100 ms and not
  // at 150.
  f.platform().SleepMs(50);
  f.shell().skip_to_choice = 1;
  f.Send(MessageKind::kClose);
  EXPECT_EQ(f.shell().skip_to_choice, 1);
  EXPECT_NE(f.Transcript().find("box: 終了確認: 終了しますか？"), std::string::npos);
  // The timer was started again at the answer: its next tick is 100 ms on.
  f.platform().WaitMessage(10'000);
  EXPECT_EQ(f.platform().NowMs(), 150u);
}

TEST(QuitConfirmation, YesClearsSkippingAndAutoClickAndDestroysTheWindow) {
  ShellFixture f("0 answer yes\n");
  f.shell().skip_to_choice = 1;
  f.e().text.autoclick_on = 1;
  f.e().text.autoclick_ms = 500;
  try {
    f.Menu(kMenuQuit);  // posts a close request
    f.PumpAll();
    // FAIL returns from the test, so the checks below run only after an exit. The fixture still
    // owns the engine then, so its state can be read.
    FAIL() << "the window survived";
  } catch (const EngineExit& exit) {
    EXPECT_EQ(exit.reason, ExitReason::kClose);
  }
  EXPECT_EQ(f.shell().skip_to_choice, 0);
  EXPECT_EQ(f.e().text.autoclick_on, 0);
  EXPECT_EQ(f.e().text.autoclick_ms, 0);
}

}  // namespace
}  // namespace velq
