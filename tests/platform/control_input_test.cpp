// The headless input's lines for the player's controls.
#include <gtest/gtest.h>

#include "platform/headless/input_script.h"

namespace velq {
namespace {

// Each control line is parsed alone by ParseInputScript, and the one event it gives is compared by
// kind, control and code. Keys with a control of their own carry it with code 0, while letters,
// held controls and pad buttons carry only a code. The second test feeds lines that must be
// refused with an error naming the input line.
TEST(ControlInput, ParsesEachControlLine) {
  const struct {
    const char* line;
    InputKind kind;
    std::optional<Control> control;
    uint32_t code;
  } cases[] = {
      {"key escape", InputKind::kKey, Control::kEscape, 0},
      {"key up", InputKind::kKey, Control::kUp, 0},
      {"key down", InputKind::kKey, Control::kDown, 0},
      {"key left", InputKind::kKey, Control::kLeft, 0},
      {"key right", InputKind::kKey, Control::kRight, 0},
      {"key pageup", InputKind::kKey, Control::kPageUp, 0},
      {"key pagedown", InputKind::kKey, Control::kPageDown, 0},
      {"key f1", InputKind::kKey, Control::kHelp, 0},
      {"key f11", InputKind::kKey, Control::kFullScreen, 0},
      {"key f12", InputKind::kKey, Control::kScreenshot, 0},
      {"key alt+enter", InputKind::kKey, Control::kFullScreen, 0},
      {"key ctrl+q", InputKind::kKey, Control::kQuit, 0},
      {"key a", InputKind::kKey, std::nullopt, 'a'},  // a character too; the control goes with it
      {"key h", InputKind::kKey, std::nullopt, 'h'},
      {"wheel up", InputKind::kWheel, Control::kWheelUp, 0},
      {"wheel down", InputKind::kWheel, Control::kWheelDown, 0},
      {"hold ctrl", InputKind::kHold, std::nullopt, static_cast<uint32_t>(HeldControl::kSkip)},
      {"release rb", InputKind::kRelease, std::nullopt, static_cast<uint32_t>(HeldControl::kSkip)},
      {"pad start", InputKind::kPad, std::nullopt, static_cast<uint32_t>(PadButton::kStart)},
      {"pad rb", InputKind::kPad, std::nullopt, static_cast<uint32_t>(PadButton::kRb)},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("10 ") + c.line + "\n", &events, &error)) << c.line << error;
    // Stops the test before events[0] is read from an empty list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind) << c.line;
    EXPECT_EQ(events[0].control, c.control) << c.line;
    EXPECT_EQ(events[0].code, c.code) << c.line;
  }
  // mclick stands apart from the table because its result is a position, x 30 and y 40.
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("5 mclick 30 40\n", &events, &error)) << error;
  EXPECT_EQ(events[0].kind, InputKind::kMClick);
  EXPECT_EQ(events[0].x, 30);
  EXPECT_EQ(events[0].y, 40);
  // A letter's event has no control, only its character, so the mapping from letter to control is
  // checked here; 'z' has none.
  EXPECT_EQ(ControlOfLetter('a'), Control::kAutoForward);
  EXPECT_EQ(ControlOfLetter('h'), Control::kHideWindow);
  EXPECT_EQ(ControlOfLetter('z'), std::nullopt);
}

TEST(ControlInput, RefusesWhatIsNoControl) {
  // The list mixes unknown names, words missing after the verb, and mclick with one coordinate or
  // with letters for numbers.
  for (const char* line : {"key f13", "key ctrl", "wheel left", "wheel", "hold shift", "release", "pad z", "pad",
                           "mclick 1", "mclick x y"}) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(std::string("10 ") + line + "\n", &events, &error)) << line;
    // Each script is a single line, so the number reported must be 1.
    EXPECT_NE(error.find("input line 1"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace velq
