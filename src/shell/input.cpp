/*
 * Hands each recorded input to one caller: the takers read a flag of the shell state and lower it
 * in the same step, and the Drop functions do so for whole groups, discarding the result.
 */
#include "shell/input.h"

#include "core/engine.h"

namespace velq {
namespace {

bool Take(bool& flag) {
  const bool was = flag;
  flag = false;
  return was;
}

}  // namespace

bool TakeLeftClick(Engine& e) {
  return Take(e.shell.left_click);
}

bool TakeRightClick(Engine& e) {
  return Take(e.shell.right_click);
}

bool TakeAnyClick(Engine& e) {
  // Both are taken before the test; a direct || would stop at a left click and leave the right one
  // for the next wait.
  const bool left = TakeLeftClick(e);
  const bool right = TakeRightClick(e);
  return left || right;
}

bool TakeLookbackBack(Engine& e) {
  return Take(e.shell.requests.lookback_back);
}

bool TakeLookbackForward(Engine& e) {
  return Take(e.shell.requests.lookback_forward);
}

bool TakeWheelClick(Engine& e) {
  return Take(e.shell.requests.wheel_click);
}

bool TakeHideWindow(Engine& e) {
  return Take(e.shell.requests.hide_window);
}

void DropControlRequests(Engine& e) {
  e.shell.requests = ControlRequests{};
}

std::optional<Control> TakeArrow(Engine& e) {
  std::optional<Control> arrow;
  arrow.swap(e.shell.arrow);
  return arrow;
}

// The control requests stay; DiscardEarlierInput drops those separately.
void DropClicks(Engine& e) {
  TakeAnyClick(e);
  TakeArrow(e);
}

void DiscardEarlierInput(Engine& e) {
  e.platform.RemoveMessages({MessageKind::kLButtonUp, MessageKind::kChar});
  DropClicks(e);
  DropControlRequests(e);
}

}  // namespace velq
