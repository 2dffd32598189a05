// The browser backend's input translation and picture conversion: the
// page's events become the messages the desktop window makes, and the
// canvas gets the engine's pixels unchanged.
#include "platform/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/web/web_canvas.h"

namespace velq {
namespace {

// The character code travels in the last field, param; the position stays 0,0.
Message Char(uint32_t code) {
  return {MessageKind::kChar, 0, 0, code};
}
// The default position 7,9 is the pointer position the key table test passes to TranslateKeyDown,
// so its expected controls need not repeat it.
Message ControlAt(Control c, int32_t x = 7, int32_t y = 9) {
  return {MessageKind::kControl, x, y, static_cast<uint32_t>(c)};
}

// Turns a list into one string, so a single comparison covers count, order and every field, and a
// failure prints both lists. A left press at 10,20 becomes two brace groups, the move and then the
// button.
std::string Describe(const std::vector<Message>& messages) {
  std::string out;
  for (const Message& m : messages)
    out += "{" + std::to_string(static_cast<int>(m.kind)) + " " + std::to_string(m.x) + "," + std::to_string(m.y) +
           " " + std::to_string(m.param) + "}";
  return out;
}

TEST(WebInput, PointerEventsMoveFirstThenTheButton) {
  const struct {
    WebPointer kind;
    std::vector<Message> expected;
  } cases[] = {
      {WebPointer::kMove, {{MessageKind::kMouseMove, 10, 20, 0}}},
      {WebPointer::kLeftDown, {{MessageKind::kMouseMove, 10, 20, 0}, {MessageKind::kLButtonDown, 10, 20, 0}}},
      {WebPointer::kLeftUp, {{MessageKind::kMouseMove, 10, 20, 0}, {MessageKind::kLButtonUp, 10, 20, 0}}},
      {WebPointer::kRightDown, {{MessageKind::kMouseMove, 10, 20, 0}, {MessageKind::kRButtonDown, 10, 20, 0}}},
      {WebPointer::kRightUp, {{MessageKind::kMouseMove, 10, 20, 0}, {MessageKind::kRButtonUp, 10, 20, 0}}},
      {WebPointer::kMiddleClick, {{MessageKind::kMouseMove, 10, 20, 0}, ControlAt(Control::kMiddleClick, 10, 20)}},
  };
  for (const auto& c : cases) {
    // Every case uses the same point, so the leading move and the event after it must both carry
    // 10,20.
    const std::vector<Message> got = TranslatePointer(c.kind, 10, 20);
    EXPECT_EQ(Describe(got), Describe(c.expected)) << static_cast<int>(c.kind);
  }
}

TEST(WebInput, KeysBecomeTheWindowsCharactersAndControls) {
  const struct {
    const char* key;
    bool ctrl, alt, repeat;
    std::vector<Message> expected;
    // Separate from the message list: a repeated Escape yields no message and is still handled,
    // while F5 yields none and is not.
    bool handled;
  } cases[] = {
      {"Enter", false, false, false, {Char(0x0D)}, true},
      {" ", false, false, false, {Char(0x20)}, true},
      {"z", false, false, false, {Char('z')}, true},
      {"Escape", false, false, false, {ControlAt(Control::kEscape)}, true},
      // A control that does not repeat ignores the key's auto-repeat...
      {"Escape", false, false, true, {}, true},
      // ...an arrow moves the highlight again.
      {"ArrowDown", false, false, true, {ControlAt(Control::kDown)}, true},
      {"PageUp", false, false, false, {ControlAt(Control::kPageUp)}, true},
      // A and H stay the characters they are, and are controls as well.
      {"a", false, false, false, {Char('a'), ControlAt(Control::kAutoForward)}, true},
      {"H", false, false, false, {Char('H'), ControlAt(Control::kHideWindow)}, true},
      {"F11", false, false, false, {ControlAt(Control::kFullScreen)}, true},
      {"Enter", false, true, false, {ControlAt(Control::kFullScreen)}, true},
      {"q", true, false, false, {ControlAt(Control::kQuit)}, true},
      // The skip key held: the first press only.
      {"Control", true, false, false, {{MessageKind::kHold, 1, 0, static_cast<uint32_t>(HeldControl::kSkip)}}, true},
      {"Control", true, false, true, {}, true},
      // What the game does not take stays with the browser.
      {"r", true, false, false, {}, false},
      {"F5", false, false, false, {}, false},
      {"Tab", false, false, false, {}, false},
      {"Shift", false, false, false, {}, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that never writes it fails the
    // check.
    bool handled = !c.handled;
    const std::vector<Message> got = TranslateKeyDown(WebKey{c.key, c.ctrl, c.alt, c.repeat}, 7, 9, &handled);
    EXPECT_EQ(Describe(got), Describe(c.expected)) << c.key;
    EXPECT_EQ(handled, c.handled) << c.key;
  }
}

TEST(WebInput, ACharacterBeyondAsciiComesAsItsShiftJisBytes) {
  bool handled = false;
  const std::string sjis = Sjis("あ");
  ASSERT_EQ(sjis.size(), 2u);
  // Each of the two bytes is a character message of its own, lead byte first. The cast to unsigned
  // char keeps a byte such as 0x82 from being sign-extended to 0xFFFFFF82 where char is signed.
  EXPECT_EQ(Describe(TranslateKeyDown(WebKey{"あ"}, 0, 0, &handled)),
            Describe({Char(static_cast<unsigned char>(sjis[0])), Char(static_cast<unsigned char>(sjis[1]))}));
  // A character Shift-JIS cannot hold gives nothing.
  EXPECT_TRUE(TranslateKeyDown(WebKey{"\xF0\x9F\x98\x80"}, 0, 0, &handled).empty());
}

TEST(WebInput, TheSkipKeyLetGoAndTheWheel) {
  // The release is the same hold message as the press, with x = 0 in place of 1.
  EXPECT_EQ(Describe(TranslateKeyUp(WebKey{"Control"})),
            Describe({{MessageKind::kHold, 0, 0, static_cast<uint32_t>(HeldControl::kSkip)}}));
  // A letter acts when pressed, so letting it go gives nothing.
  EXPECT_TRUE(TranslateKeyUp(WebKey{"a"}).empty());
  // The sign picks the direction and the size gives the number of messages: -2 is two steps up, 1
  // is one step down.
  EXPECT_EQ(Describe(TranslateWheel(-2, 3, 4)),
            Describe({ControlAt(Control::kWheelUp, 3, 4), ControlAt(Control::kWheelUp, 3, 4)}));
  EXPECT_EQ(Describe(TranslateWheel(1, 3, 4)), Describe({ControlAt(Control::kWheelDown, 3, 4)}));
  EXPECT_TRUE(TranslateWheel(0, 3, 4).empty());
}

TEST(WebCanvas, TheCanvasGetsTheEnginesPixelsTopRowFirst) {
  WindowPicture picture;
  // Blue-green-red, rows bottom-up in the engine's picture.
  uint8_t* top_left = picture.PixelAt(0, 0);
  // Every byte differs, so swapped channels or a wrong row cannot pass: stored 1, 2, 3 must come
  // out as 3, 2, 1 with an alpha of 255.
  top_left[0] = 1, top_left[1] = 2, top_left[2] = 3;
  uint8_t* bottom_right = picture.PixelAt(639, 479);
  bottom_right[0] = 4, bottom_right[1] = 5, bottom_right[2] = 6;
  uint8_t* inside = picture.PixelAt(100, 50);
  inside[0] = 7, inside[1] = 8, inside[2] = 9;
  // The 0xAA fill marks bytes that were not written.
  std::vector<uint8_t> rgba(640 * 480 * 4, 0xAA);
  ConvertToRgba(picture, kScreenRect, rgba.data());
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{3, 2, 1, 255}));
  EXPECT_EQ(std::vector<uint8_t>(rgba.end() - 4, rgba.end()), (std::vector<uint8_t>{6, 5, 4, 255}));
  // Four bytes per pixel, rows from the top: (50 * 640 + 100) * 4 = 128400.
  const size_t at = (50 * 640 + 100) * 4;
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + at, rgba.begin() + at + 4), (std::vector<uint8_t>{9, 8, 7, 255}));

  // Only the area is converted, clipped to the picture.
  std::vector<uint8_t> part(640 * 480 * 4, 0xAA);
  // The right and bottom edges are exclusive, so this area is the single pixel 100,50. The output
  // is still addressed as a whole picture, which puts the pixel at the same offset as before, and
  // its right neighbour must keep the fill.
  ConvertToRgba(picture, PixelRect{100, 50, 101, 51}, part.data());
  EXPECT_EQ(part[at], 9);
  EXPECT_EQ(part[0], 0xAA);
  EXPECT_EQ(part[at + 4], 0xAA);
  // Reaches past both far edges. Clipped to 640 x 480, it leaves the 10 x 10 corner block, whose
  // last pixel starts with the red value 6.
  ConvertToRgba(picture, PixelRect{630, 470, 700, 900}, part.data());
  EXPECT_EQ(part[part.size() - 4], 6);
}

}  // namespace
}  // namespace velq
