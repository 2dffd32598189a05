// The system menu behind right clicks. The script menu, lookback, save and
// load screens are not in this build; every right-click mode that is
// reachable here hides the text window until the next click, which is what
// a player expects a right click to do.
#include "text/system_menu.h"

#include "core/engine.h"
#include "graphics/graphics.h"
#include "graphics/wait.h"
#include "persist/persist.h"
#include "shell/shell.h"

namespace velq {
namespace {

constexpr int32_t kRightClick = -1;
constexpr int32_t kKindWindowErase = 1;

struct ActiveGuard {
  explicit ActiveGuard(Engine& e) : engine(e) { e.text.system_menu_active = true; }
  ~ActiveGuard() { engine.text.system_menu_active = false; }
  Engine& engine;
};

}  // namespace

void EraseWindowUntilClick(Engine& e) {
  TextState& t = e.text;
  if (!t.text_window_shown) return;
  const bool in_composition = t.text_in_composition;
  t.text_in_composition = false;
  ComposeScreen(e);
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, nullptr);
  ShellState& s = e.shell;
  WaitRules rules;
  rules.tick = [&](bool handled) { return handled && (s.left_click || s.right_click); };
  RunWait(e, rules);
  s.left_click = s.right_click = false;
  t.text_in_composition = in_composition;
  ComposeScreen(e);
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, nullptr);
}

void SystemMenu(Engine& e, int32_t request) {
  // The menu may save: the page-start state must be fixed before it runs.
  CommitSnapshot(e);
  TextState& t = e.text;
  if (request == kRightClick && (t.right_click_mode == -2 || !t.right_click_enabled)) return;
  if (t.system_menu_active) return;
  ActiveGuard guard(e);
  if (request == kRightClick) {
    EraseWindowUntilClick(e);
  } else if (request == kKindWindowErase) {
    t.text_window_shown = true;
    EraseWindowUntilClick(e);
  }
}

}  // namespace velq
