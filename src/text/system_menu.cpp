// The system menu: what a right click or a system call does, by the
// right-click mode and the chosen kind. The menu screens cover the text
// page, which is put aside when they open and put back when they close.
#include "text/system_menu.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/engine.h"
#include "core/wait.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "shell/input.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "text/text.h"

namespace velq {
namespace {

struct ActiveGuard {
  explicit ActiveGuard(Engine& e) : engine(e) { e.text.system_menu_active = true; }
  // What the player's keys asked while a screen of the menu was open was
  // for that screen: the wait it returns to starts from none.
  ~ActiveGuard() {
    engine.text.system_menu_active = false;
    DropControlRequests(engine);
  }
  ActiveGuard(const ActiveGuard&) = delete;
  ActiveGuard& operator=(const ActiveGuard&) = delete;
  Engine& engine;
};

void TakeBackup(Engine& e) {
  TextState& t = e.text;
  EnsureTextSurfaces(e);
  t.page_backup.layer = t.text_layer;
  t.page_backup.mask = t.coverage_mask;
}

void PutBackBackup(Engine& e) {
  TextState& t = e.text;
  if (!t.page_backup.layer.HasImage()) return;
  t.text_layer = t.page_backup.layer;
  t.coverage_mask = t.page_backup.mask;
}

void ShowWholeScreen(Engine& e) {
  ComposeScreen(e);
  RunEffect(e, 1, 0, "", nullptr);
}

void RestoreAndRecompose(Engine& e) {
  PutBackBackup(e);
  ShowWholeScreen(e);
}

// The script menu; -1 when it was cancelled, else the chosen entry's kind.
int32_t ChooseFromScriptMenu(Engine& e) {
  StartMenuScreen(e);
  const std::vector<ScriptMenuEntry>& menu = e.text.script_menu;
  std::array<std::string_view, kScriptMenuCapacity> labels;
  const auto count = static_cast<int32_t>(std::min<size_t>(menu.size(), kScriptMenuCapacity));
  for (int32_t i = 0; i < count; ++i) labels[static_cast<size_t>(i)] = menu[static_cast<size_t>(i)].label;
  const int32_t chosen = ChooseItem(e, count, 0, 0, labels.data());
  return chosen < 0 ? -1 : menu[static_cast<size_t>(chosen)].kind;
}

void Lookback(Engine& e, bool right_click) {
  ShowWholeScreen(e);
  if (!right_click) {
    LookbackViewer(e);
    return;
  }
  PutBackBackup(e);
  if (LookbackViewer(e) == 0) ShowWholeScreen(e);
}

// True when the player confirmed the reset.
bool ConfirmReset(Engine& e) {
  StartMenuScreen(e);
  if (ConfirmDialog(e, Sjis("終了します。よろしいですか？")) != 1) return false;
  StopEverySound(e);
  e.text.reset_requested = true;
  return true;
}

// Runs one kind; false when the script menu is to be shown again.
bool RunKind(Engine& e, int32_t kind, bool right_click) {
  switch (kind) {
    case kSystemLookback:
      Lookback(e, right_click);
      return true;
    case kSystemWindowErase:
      if (right_click)
        PutBackBackup(e);
      else
        e.text.text_window_shown = true;
      EraseWindowUntilClick(e);
      return true;
    case kSystemLoad:
      // A loaded game brings its own page: nothing is put back.
      if (!LoadFlow(e)) RestoreAndRecompose(e);
      return true;
    case kSystemSave:
      SaveFlow(e);
      RestoreAndRecompose(e);
      return true;
    case kSystemReset:
      if (ConfirmReset(e)) return true;
      if (right_click) return false;
      RestoreAndRecompose(e);
      return true;
    case kSystemSkip:
      e.platform.PostMessage({MessageKind::kCommand, 0, 0, kMenuSkipToChoice});
      RestoreAndRecompose(e);
      return true;
    default:
      RestoreAndRecompose(e);
      return true;
  }
}

}  // namespace

void StartMenuScreen(Engine& e) {
  TextState& t = e.text;
  EnsureTextSurfaces(e);
  t.text_layer.Fill(kScreenRect, 0, 0, 0);
  std::fill(t.coverage_mask.begin(), t.coverage_mask.end(), uint8_t{0});
  t.menu.first_item_drawn = 0;
}

void EraseWindowUntilClick(Engine& e) {
  TextState& t = e.text;
  if (!t.text_window_shown) return;
  const bool in_composition = t.text_in_composition;
  t.text_in_composition = false;
  ComposeScreen(e);
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, nullptr);
  WaitRules rules;
  // The wheel's click and the hide key again bring it back as well.
  rules.tick = [&](bool handled) {
    if (!handled) return false;
    const bool wheel = TakeWheelClick(e), hide = TakeHideWindow(e);
    return TakeAnyClick(e) || wheel || hide;
  };
  rules.player_wait = PlayerWaitKind::kClick;
  rules.advance_point = [&]() -> std::optional<WindowPoint> { return PointerPoint(e); };
  RunWait(e, rules);
  t.text_in_composition = in_composition;
  ComposeScreen(e);
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, nullptr);
}

bool ShortcutOffered(const Engine& e, int32_t kind) {
  const TextState& t = e.text;
  if (t.right_click_mode == -2 || !t.right_click_enabled || t.system_menu_active) return false;
  const int32_t own_mode = kind == kSystemLookback ? -1 : 0;
  if (t.right_click_mode == own_mode) return true;
  if (t.right_click_mode != 1) return false;
  return std::any_of(t.script_menu.begin(), t.script_menu.end(),
                     [&](const ScriptMenuEntry& entry) { return entry.kind == kind; });
}

int32_t TakeSystemShortcut(Engine& e) {
  // Both are taken, so neither waits for a later screen.
  const bool lookback = TakeLookbackBack(e);
  const bool hide = TakeHideWindow(e);
  if (lookback && ShortcutOffered(e, kSystemLookback)) return kSystemLookback;
  if (hide && ShortcutOffered(e, kSystemWindowErase)) return kSystemWindowErase;
  return kNoShortcut;
}

void RunSystemShortcut(Engine& e, int32_t kind) {
  if (kind == kNoShortcut || !ShortcutOffered(e, kind)) return;
  ActiveGuard guard(e);
  // No menu screen covers the page, so there is nothing to put back.
  if (kind == kSystemLookback)
    LookbackViewer(e);
  else
    EraseWindowUntilClick(e);
}

void SystemMenu(Engine& e, int32_t request) {
  // The menu may save: the page-start state must be fixed before it runs.
  CommitSnapshot(e);
  TextState& t = e.text;
  const bool right_click = request == kRightClickRequest;
  if (right_click && (t.right_click_mode == -2 || !t.right_click_enabled)) return;
  if (t.system_menu_active) return;
  ActiveGuard guard(e);
  if (t.right_click_mode == -1) {
    LookbackViewer(e);
    return;
  }
  if (t.right_click_mode != 1 && right_click) {
    EraseWindowUntilClick(e);
    return;
  }
  TakeBackup(e);
  t.text_window_shown = false;
  for (;;) {
    const int32_t kind = right_click ? ChooseFromScriptMenu(e) : request;
    if (kind < 0) {
      RestoreAndRecompose(e);
      break;
    }
    if (RunKind(e, kind, right_click)) break;
  }
  t.page_backup = PageBackup{};
}

}  // namespace velq
