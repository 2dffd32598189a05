// The takers of the input flags: a click is acted on once, and only the
// window procedure and the takers ever write a flag.
#include "shell/input.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "shell_fixture.h"

namespace velq {
namespace {

using test::ShellFixture;

// Each row sets the two flags, calls one taker and checks its answer together with both flags, so
// a taker that lowers the wrong one is caught even when its answer is right.
TEST(Input, TakingAClickLowersItAndASecondTakeSeesNothing) {
  struct Case {
    const char* name;
    bool left, right;
    // The takers share one signature, so a plain function pointer lets one table cover all three.
    bool (*take)(Engine&);
    bool taken;
    bool left_after, right_after;
  };
  const Case cases[] = {
      {"left taken", true, false, TakeLeftClick, true, false, false},
      {"left taken, right stays", true, true, TakeLeftClick, true, false, true},
      {"no left to take", false, true, TakeLeftClick, false, false, true},
      {"right taken, left stays", true, true, TakeRightClick, true, true, false},
      {"no right to take", true, false, TakeRightClick, false, true, false},
      {"any: the left", true, false, TakeAnyClick, true, false, false},
      {"any: the right", false, true, TakeAnyClick, true, false, false},
      {"any: both at once", true, true, TakeAnyClick, true, false, false},
      {"any: none", false, false, TakeAnyClick, false, false, false},
  };
  for (const Case& c : cases) {
    ShellFixture f;
    f.shell().left_click = c.left;
    f.shell().right_click = c.right;
    EXPECT_EQ(c.take(f.e()), c.taken) << c.name;
    EXPECT_EQ(f.shell().left_click, c.left_after) << c.name;
    EXPECT_EQ(f.shell().right_click, c.right_after) << c.name;
    // This matters most for TakeAnyClick with both flags up: had it lowered only one, the other
    // would count as a second click here.
    EXPECT_FALSE(c.take(f.e())) << c.name << ": a second take";
  }
}

TEST(Input, AClickFromThePumpIsTakenOnce) {
  ShellFixture f("0 click 40 50\n0 rclick 7 8\n");
  // Both lines are handled before any taker runs, so the left and the right click wait side by
  // side and each must be taken on its own.
  f.PumpAll();
  EXPECT_TRUE(TakeLeftClick(f.e()));
  EXPECT_FALSE(TakeLeftClick(f.e()));
  EXPECT_TRUE(TakeRightClick(f.e()));
  EXPECT_FALSE(TakeAnyClick(f.e()));
}

TEST(Input, DiscardingEarlierInputLeavesWhatIsNotAClick) {
  ShellFixture f;
  // Covers both places where earlier input can wait: flags already raised, and messages still in
  // the queue.
  f.shell().left_click = f.shell().right_click = true;
  for (MessageKind kind : {MessageKind::kLButtonUp, MessageKind::kMouseMove, MessageKind::kChar,
                           MessageKind::kRButtonUp, MessageKind::kLButtonUp})
    f.platform().PostMessage(Message{kind, 1, 2, ' '});
  // Removes the two left-button messages and the character from the queue. The right-button
  // message stays there, although the raised right-click flag is lowered.
  DiscardEarlierInput(f.e());
  EXPECT_FALSE(f.shell().left_click);
  EXPECT_FALSE(f.shell().right_click);
  std::vector<MessageKind> left;
  // Drains the queue until TakeMessage returns false; what comes out, in order, is what the
  // discarding left behind.
  for (Message m; f.platform().TakeMessage(&m);) left.push_back(m.kind);
  EXPECT_EQ(left, (std::vector<MessageKind>{MessageKind::kMouseMove, MessageKind::kRButtonUp}));

  // The queue is empty by now, so this part tests the flags alone.
  f.shell().left_click = f.shell().right_click = true;
  DropClicks(f.e());
  EXPECT_FALSE(f.shell().left_click || f.shell().right_click);
}

// The window procedure keeps the last arrow until a taker takes it; no
// other control and no click touches it, and the starts of waits forget it.
TEST(Input, AnArrowIsKeptUntilTakenAndOnlyArrowsAreKept) {
  const struct Case {
    const char* what;
    // Raw numbers and not Control values, so that 999, which stands for no control, can be sent as
    // well.
    std::vector<uint32_t> controls;
    std::optional<Control> kept;
  } cases[] = {
      {"up", {static_cast<uint32_t>(Control::kUp)}, Control::kUp},
      {"right", {static_cast<uint32_t>(Control::kRight)}, Control::kRight},
      {"the later of two",
       {static_cast<uint32_t>(Control::kDown), static_cast<uint32_t>(Control::kLeft)},
       Control::kLeft},
      {"an arrow, then another control",
       {static_cast<uint32_t>(Control::kUp), static_cast<uint32_t>(Control::kPageUp)},
       Control::kUp},
      {"no arrow", {static_cast<uint32_t>(Control::kEscape), static_cast<uint32_t>(Control::kWheelDown)}, std::nullopt},
      {"no control at all", {999}, std::nullopt},
  };
  for (const Case& c : cases) {
    ShellFixture f;
    for (uint32_t control : c.controls) f.Send(MessageKind::kControl, 0, 0, control);
    // Sent after the controls, to show that a character neither overwrites the kept arrow nor gets
    // lost because of it.
    f.Send(MessageKind::kChar, 0, 0, '\r');
    EXPECT_EQ(TakeArrow(f.e()), c.kept) << c.what;
    EXPECT_EQ(TakeArrow(f.e()), std::nullopt) << c.what << ": a second take";
    EXPECT_TRUE(TakeLeftClick(f.e())) << c.what << ": Enter is still a left click";
  }
  ShellFixture f("0 key down\n");
  f.PumpAll();
  EXPECT_EQ(TakeArrow(f.e()), Control::kDown);
  // The arrow is set again on each pass, because the function before has already cleared it.
  for (void (*forget)(Engine&) : {DiscardEarlierInput, DropClicks}) {
    f.shell().arrow = Control::kUp;
    forget(f.e());
    EXPECT_EQ(TakeArrow(f.e()), std::nullopt);
  }
}

TEST(Input, AnArrowStepsThroughAListAndStopsAtItsEnds) {
  constexpr Control kUp = Control::kUp, kDown = Control::kDown, kLeft = Control::kLeft, kRight = Control::kRight;
  // The predicate answers whether an item may be highlighted; this one accepts every index.
  const auto all = [](int32_t) { return true; };
  const auto not_1_or_4 = [](int32_t i) { return i != 1 && i != 4; };
  const struct Case {
    // A start of -1 means that nothing is highlighted: down or right then enters at the first
    // item, up or left at the last.
    int32_t from, count;
    Control arrow;
    bool skip;  // items 1 and 4 cannot be pointed at
    // Skipping looks on in the same direction. From 0 down, item 1 is refused and 2 taken; from 3
    // down, item 4 is refused and nothing follows, so the highlight stays on 3. An empty list
    // leaves -1.
    int32_t to;
  } cases[] = {
      {-1, 5, kDown, false, 0}, {-1, 5, kRight, false, 0}, {-1, 5, kUp, false, 4},  {-1, 5, kLeft, false, 4},
      {0, 5, kDown, false, 1},  {3, 5, kRight, false, 4},  {3, 5, kUp, false, 2},   {3, 5, kLeft, false, 2},
      {4, 5, kDown, false, 4},  {0, 5, kUp, false, 0},     {0, 1, kDown, false, 0}, {-1, 0, kDown, false, -1},
      {-1, 0, kUp, false, -1},  {0, 5, kDown, true, 2},    {-1, 5, kUp, true, 3},   {3, 5, kDown, true, 3},
      {2, 5, kUp, true, 0},     {-1, 2, kUp, true, 0},
  };
  for (const Case& c : cases) {
    const int32_t to =
        c.skip ? StepHighlight(c.from, c.count, c.arrow, not_1_or_4) : StepHighlight(c.from, c.count, c.arrow, all);
    EXPECT_EQ(to, c.to) << "from " << c.from << " of " << c.count << " by " << static_cast<int>(c.arrow)
                        << (c.skip ? " skipping 1 and 4" : "");
  }
}

// Every wait takes its clicks and arrows through the takers, so a new
// input joins in one place: no engine file but the window procedure (which
// raises the flags) and the takers assigns one.
TEST(Input, OnlyTheWindowProcedureAndTheTakersWriteTheClickFlags) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(VELQ_SOURCE_DIR) / "src";
  // Matches a member access followed by a single equals sign, as in "shell.arrow = x". The last
  // class keeps "==" out, and "!=" fails because of its exclamation mark. Lines are searched as
  // plain text, so comments count too.
  const std::regex assignment(R"((\.|->)(left_click|right_click|arrow)\s*=[^=])");
  const std::set<std::string> writers = {"shell/window_proc.cpp", "shell/input.cpp"};
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    // Relative and with forward slashes on every system, so it can be compared with the names in
    // writers.
    const std::string name = fs::relative(entry.path(), src).generic_string();
    // rfind with position 0 asks whether the name starts with "platform/", which leaves out that
    // whole folder.
    if (writers.count(name) || name.rfind("platform/", 0) == 0) continue;
    ++files;
    std::ifstream in(entry.path());
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      // Does not end the test, so one run lists every offending line.
      if (std::regex_search(line, assignment)) ADD_FAILURE() << name << ":" << line_number << ": " << line;
    }
  }
  // Without this a tree with few or no files would pass, having checked next to nothing.
  EXPECT_GT(files, 100u);  // the tree was found
}

}  // namespace
}  // namespace velq
