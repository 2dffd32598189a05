// The window procedure's handling of the player's controls, message by
// message: the requests and flags they raise, full screen through the
// menu's commands (and not once killmenu took them), the skip key held,
// and auto-forward kept in the settings store.
#include "shell/controls.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell_fixture.h"
#include "support/test_game.h"
#include "text/auto_forward.h"

namespace velq {
namespace {

using test::ShellFixture;

void SendControl(ShellFixture& f, Control c) {
  f.Send(MessageKind::kControl, 0, 0, static_cast<uint32_t>(c));
}

TEST(Controls, EscapeIsTheRightClickAndTheOthersRaiseTheirRequests) {
  ShellFixture f;
  SendControl(f, Control::kEscape);
  EXPECT_TRUE(f.shell().right_click);
  EXPECT_EQ(f.shell().last_message, MessageKind::kRButtonUp);  // the menus that look at it see a right click
  const struct {
    Control control;
    ControlRequests raised;
  } cases[] = {
      {Control::kPageUp, {true, false, false, false}},     {Control::kWheelUp, {true, false, false, false}},
      {Control::kPageDown, {false, true, false, false}},   {Control::kWheelDown, {false, true, true, false}},
      {Control::kHideWindow, {false, false, false, true}}, {Control::kMiddleClick, {false, false, false, true}},
      {Control::kUp, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    ShellFixture g;
    SendControl(g, c.control);
    const ControlRequests& r = g.shell().requests;
    EXPECT_EQ(r.lookback_back, c.raised.lookback_back) << static_cast<int>(c.control);
    EXPECT_EQ(r.lookback_forward, c.raised.lookback_forward) << static_cast<int>(c.control);
    EXPECT_EQ(r.wheel_click, c.raised.wheel_click) << static_cast<int>(c.control);
    EXPECT_EQ(r.hide_window, c.raised.hide_window) << static_cast<int>(c.control);
    EXPECT_FALSE(g.shell().left_click || g.shell().right_click);
  }
}

TEST(Controls, FullScreenGoesThroughTheMenuWhileTheMenuOffersIt) {
  ShellFixture f;
  SendControl(f, Control::kFullScreen);
  EXPECT_TRUE(f.platform().FullScreen());
  EXPECT_TRUE(f.platform().MenuChecked(kMenuFullScreen));
  SendControl(f, Control::kFullScreen);
  EXPECT_FALSE(f.platform().FullScreen());
  EXPECT_TRUE(f.platform().MenuChecked(kMenuWindow));
  // killmenu 1 takes "画面" away: the key does nothing.
  ShellFixture g;
  RemoveMenuBarEntry(g.e(), 1);
  SendControl(g, Control::kFullScreen);
  EXPECT_FALSE(g.platform().FullScreen());
  // Positions move up as with the bar's: killmenu 0 then 2 takes the skip entry.
  ShellFixture h;
  RemoveMenuBarEntry(h.e(), 0);
  RemoveMenuBarEntry(h.e(), 2);
  EXPECT_TRUE(MenuOffers(h.e(), kMenuFullScreen));
  EXPECT_FALSE(MenuOffers(h.e(), kMenuSkipToChoice));
}

TEST(Controls, TheSkipKeyHeldSkipsAndComesBackAfterAClick) {
  ShellFixture f;
  f.Send(MessageKind::kHold, 1, 0, static_cast<uint32_t>(HeldControl::kSkip));
  EXPECT_TRUE(f.shell().skip_to_choice);
  f.Send(MessageKind::kLButtonUp, 30, 40);
  EXPECT_TRUE(f.shell().left_click);
  EXPECT_TRUE(f.shell().skip_to_choice);  // still held
  EXPECT_EQ(f.shell().click_x, 30);       // an ordinary click
  f.shell().skip_to_choice = false;       // a choice opens
  f.Send(MessageKind::kTimer, 0, 0, kMainTimerId);
  EXPECT_TRUE(f.shell().skip_to_choice);
  f.Send(MessageKind::kHold, 0, 0, static_cast<uint32_t>(HeldControl::kSkip));
  EXPECT_FALSE(f.shell().skip_to_choice);
  // The menu's own skip is not ended by a key that was never held.
  f.Menu(kMenuSkipToChoice);
  f.Send(MessageKind::kHold, 0, 0, static_cast<uint32_t>(HeldControl::kSkip));
  EXPECT_TRUE(f.shell().skip_to_choice);
}

// A headless backend that keeps the player's settings, as the window does.
class KeepingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool KeepsPlayerSettings() override { return true; }
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AutoForwardSetting, IsKeptInRegistryIniAndReadAtTheNextStart) {
  test::TempGame scratch;
  setenv("XDG_CONFIG_HOME", scratch.dir().c_str(), 1);
  const std::filesystem::path ini = scratch.dir() / "velquorin" / "registry.ini";
  {
    ShellFixture plain;  // headless: nothing is kept
    SendControl(plain, Control::kAutoForward);
    EXPECT_TRUE(plain.shell().auto_forward);
    EXPECT_FALSE(std::filesystem::exists(ini));
  }
  test::ListedFonts fonts;
  HeadlessOptions options;
  options.transcript = std::tmpfile();
  {
    KeepingPlatform platform(options, {}, fonts);
    Engine e(platform);
    InstallMainMenu(e);
    WindowProc(e, Message{MessageKind::kControl, 0, 0, static_cast<uint32_t>(Control::kAutoForward)});
    EXPECT_TRUE(e.shell.auto_forward);
    EXPECT_NE(ReadFile(ini).find("[Software\\Velquorin]"), std::string::npos) << ReadFile(ini);
    EXPECT_NE(ReadFile(ini).find("AutoForward=1"), std::string::npos) << ReadFile(ini);
  }
  {
    KeepingPlatform platform(options, {}, fonts);
    Engine e(platform);
    LoadAutoForwardSetting(e);
    EXPECT_TRUE(e.shell.auto_forward);
    ToggleAutoForward(e);
    EXPECT_NE(ReadFile(ini).find("AutoForward=0"), std::string::npos) << ReadFile(ini);
  }
  {
    KeepingPlatform platform(options, {}, fonts);
    Engine e(platform);
    LoadAutoForwardSetting(e);
    EXPECT_FALSE(e.shell.auto_forward);
  }
  std::fclose(options.transcript);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velq
