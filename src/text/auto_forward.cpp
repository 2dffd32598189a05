/*
 * Times the automatic end of a click wait from two pieces of engine state: the on/off switch with
 * the moment it was last set, and a running count of characters drawn. Drawing raises the count,
 * StartCharacterCount zeroes it, and AutoForwardDeadline only reads both.
 */
#include "text/auto_forward.h"

#include <algorithm>
#include <array>

#include "core/engine.h"
#include "core/wait.h"
#include "platform/diagnostics.h"
#include "platform/settings.h"
#include "shell/controls.h"

namespace velq {
namespace {

// Beside the window's size and place of the desktop.
constexpr const char* kSettingsKey = "Software\\Velquorin";
constexpr const char* kSettingName = "AutoForward";

}  // namespace

void LoadAutoForwardSetting(Engine& e) {
  if (!e.platform.KeepsPlayerSettings()) return;
  // Any stored text other than exactly "1" means off.
  e.shell.auto_forward = ReadRegistryString(kSettingsKey, kSettingName) == "1";
  e.shell.auto_forward_since_ms = e.platform.NowMs();
}

void ToggleAutoForward(Engine& e) {
  ShellState& s = e.shell;
  s.auto_forward = !s.auto_forward;
  s.auto_forward_since_ms = e.platform.NowMs();
  const std::array<RegistryValue, 1> values{RegistryValue{kSettingName, s.auto_forward ? "1" : "0"}};
  // A failed write is only reported; the new state still holds for this run.
  if (e.platform.KeepsPlayerSettings() && !WriteRegistryStrings(kSettingsKey, values))
    Diagnostic("could not keep the auto-forward setting");
  ShowNotice(e, Sjis(s.auto_forward ? "自動送り：オン" : "自動送り：オフ"));
}

std::optional<uint32_t> AutoForwardDeadline(const Engine& e, uint32_t from_ms) {
  const ShellState& s = e.shell;
  if (!s.auto_forward) return std::nullopt;
  const uint32_t start_ms = ClockReached(s.auto_forward_since_ms, from_ms) ? s.auto_forward_since_ms : from_ms;
  const int64_t chars = std::clamp<int64_t>(e.text.chars_since_wait, 0, 1'000'000);
  // 10 characters give 600 ms, so the 1500 ms floor applies; 100 give 6000 ms. The cap of
  // 1,000,000 characters keeps the product within 32 bits.
  const auto pause_ms = static_cast<uint32_t>(std::max<int64_t>(kAutoForwardLeastMs, chars * kAutoForwardPerCharMs));
  return start_ms + pause_ms;
}

void CountCharactersDrawn(Engine& e, int chars) {
  e.text.chars_since_wait = std::min<int64_t>(e.text.chars_since_wait + chars, 1'000'000);
}

void StartCharacterCount(Engine& e) {
  e.text.chars_since_wait = 0;
}

}  // namespace velq
