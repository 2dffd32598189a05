// The frames of a transition drawn only where someone may see them.
#pragma once

#include <functional>
#include <utility>

#include "core/engine.h"

namespace velq {

// A transition moves its own state on by a frame and calls Show; `draw`
// brings the window picture (and whatever Surfaces the transition works
// in) from the frame drawn last to that state, however many frames lie
// between. Where every frame is seen, Show draws at once and `draw` always
// moves one frame. Headless, the frame waits until something looks
// (Platform::HoldFrame), so a transition nobody watches draws its last
// frame alone. However the transition is left, the run's end included,
// its last frame is drawn before it.
class FrameHolder final : public FramePacing::HeldFrame {
 public:
  FrameHolder(Engine& e, std::function<void()> draw) : e_(e), draw_(std::move(draw)) {}
  ~FrameHolder() { Flush(); }
  FrameHolder(const FrameHolder&) = delete;
  FrameHolder& operator=(const FrameHolder&) = delete;

  void Show() {
    held_ = e_.platform.HoldFrame(this);
    if (!held_) draw_();
  }
  // Draws the frame still held, if any.
  void Flush() {
    if (!held_) return;
    e_.platform.HoldFrame(nullptr);
    Draw();
  }
  void Draw() override {
    held_ = false;
    draw_();
  }

 private:
  Engine& e_;
  std::function<void()> draw_;
  bool held_ = false;
};

}  // namespace velq
