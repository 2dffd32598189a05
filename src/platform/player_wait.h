// What the engine tells the platform when it stops for the player: the
// transcript's `wait:` lines, and where a scripted headless `advance`
// delivers its click.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velq {

// click: a text click wait, a page wait, `click`/`clickpos`, the erased
// window of the right-click menu; choice: a choice list or a system menu;
// button: `btnwait`; timer: a pause the clock ends (`delay`, `wait`,
// `waittimer`, the `!d`/`!w` of a text line, a click wait under autoclick).
enum class PlayerWaitKind : uint8_t { kClick, kChoice, kButton, kTimer };

constexpr std::string_view PlayerWaitName(PlayerWaitKind kind) {
  switch (kind) {
    case PlayerWaitKind::kClick:
      return "click";
    case PlayerWaitKind::kChoice:
      return "choice";
    case PlayerWaitKind::kButton:
      return "button";
    case PlayerWaitKind::kTimer:
      break;
  }
  return "timer";
}

// A point of the 640x480 window.
struct WindowPoint {
  int32_t x = 0, y = 0;
  bool operator==(const WindowPoint&) const = default;
};

// Asked when a scripted advance is due while the wait runs: where the left
// click that goes on should land (the pointer moves there first), or
// nothing while the wait would not take a click (it ends by itself), so the
// advance stays for a later wait. Empty for waits no click goes on from.
using AdvancePoint = std::function<std::optional<WindowPoint>()>;

// One thing a wait offers the player to click: where a left click picks it
// and what the wait then returns (a choice's index, a button's number, 0
// for a click outside every button).
struct PlayerWaitItem {
  WindowPoint point;
  int32_t result = 0;
};

// Asked once a choice or button wait is laid out: every item it offers, in
// order, each at a point where nothing else takes the click. A button that
// others cover whole is not offered: no click can reach it.
using PlayerWaitItems = std::function<std::vector<PlayerWaitItem>()>;

}  // namespace velq
