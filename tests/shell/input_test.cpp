// The takers of the input flags: a click is acted on once, and only the
// window procedure and the takers ever write a flag.
#include "shell/input.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "shell_fixture.h"

namespace velq {
namespace {

using test::ShellFixture;

TEST(Input, TakingAClickLowersItAndASecondTakeSeesNothing) {
  struct Case {
    const char* name;
    bool left, right;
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
    EXPECT_FALSE(c.take(f.e())) << c.name << ": a second take";
  }
}

TEST(Input, AClickFromThePumpIsTakenOnce) {
  ShellFixture f("0 click 40 50\n0 rclick 7 8\n");
  f.PumpAll();
  EXPECT_TRUE(TakeLeftClick(f.e()));
  EXPECT_FALSE(TakeLeftClick(f.e()));
  EXPECT_TRUE(TakeRightClick(f.e()));
  EXPECT_FALSE(TakeAnyClick(f.e()));
}

TEST(Input, DiscardingEarlierInputLeavesWhatIsNotAClick) {
  ShellFixture f;
  f.shell().left_click = f.shell().right_click = true;
  for (MessageKind kind : {MessageKind::kLButtonUp, MessageKind::kMouseMove, MessageKind::kChar,
                           MessageKind::kRButtonUp, MessageKind::kLButtonUp})
    f.platform().PostMessage(Message{kind, 1, 2, ' '});
  DiscardEarlierInput(f.e());
  EXPECT_FALSE(f.shell().left_click);
  EXPECT_FALSE(f.shell().right_click);
  std::vector<MessageKind> left;
  for (Message m; f.platform().TakeMessage(&m);) left.push_back(m.kind);
  EXPECT_EQ(left, (std::vector<MessageKind>{MessageKind::kMouseMove, MessageKind::kRButtonUp}));

  f.shell().left_click = f.shell().right_click = true;
  DropClicks(f.e());
  EXPECT_FALSE(f.shell().left_click || f.shell().right_click);
}

// Every wait takes its clicks through the takers, so a new input joins in
// one place: no engine file but the window procedure (which raises the
// flags) and the takers assigns one.
TEST(Input, OnlyTheWindowProcedureAndTheTakersWriteTheClickFlags) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(VELQ_SOURCE_DIR) / "src";
  const std::regex assignment(R"((\.|->)(left_click|right_click)\s*=[^=])");
  const std::set<std::string> writers = {"shell/window_proc.cpp", "shell/input.cpp"};
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), src).generic_string();
    if (writers.count(name) || name.rfind("platform/", 0) == 0) continue;
    ++files;
    std::ifstream in(entry.path());
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      if (std::regex_search(line, assignment)) ADD_FAILURE() << name << ":" << line_number << ": " << line;
    }
  }
  EXPECT_GT(files, 100u);  // the tree was found
}

}  // namespace
}  // namespace velq
