// What the engine start and the play reset put back of the shell state:
// every field they restore ends as a freshly made ShellState has it, and
// the menu's own record stays.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "shell_fixture.h"
#include "support/reset_fields.h"

namespace velq::test {
namespace {

#define FIELD(path, value) VELQ_RESET_FIELD(ShellState, path, value)

std::vector<ResetField<ShellState>> MenuRecord() {
  return {
      FIELD(page_mode, 1),      FIELD(checked_font_id, 3u), FIELD(font_enum_count, 4), FIELD(full_screen, 1),
      FIELD(cd_fade_off, true), FIELD(config_read, true),   FIELD(mouse_x, 30),
  };
}

TEST(ShellDefaults, TheEngineStartPutsBackWhatAFreshStateHolds) {
  ShellFixture f;
  std::vector<ResetField<ShellState>> kept = MenuRecord();
  kept.push_back(FIELD(skip_to_choice, true));
  ExpectResetRestores<ShellState>(
      f.shell(), [&] { ResetShellAtEngineStart(f.e()); },
      {
          FIELD(left_click, true),
          FIELD(right_click, true),
          FIELD(arrow, Control::kUp),
          FIELD(text_speed_setting, 2),
          FIELD(wave_enabled, 0),
      },
      kept, "the engine start");
}

TEST(ShellDefaults, ThePlayResetPutsBackWhatAFreshStateHolds) {
  ShellFixture f;
  std::vector<ResetField<ShellState>> kept = MenuRecord();
  kept.push_back(FIELD(text_speed_setting, 2));
  kept.push_back(FIELD(wave_enabled, 0));
  ExpectResetRestores<ShellState>(
      f.shell(), [&] { ResetShellForPlay(f.e()); },
      {
          FIELD(skip_to_choice, true),
      },
      kept, "the play reset");
}

}  // namespace
}  // namespace velq::test
