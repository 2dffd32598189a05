// A virtual controller for the window tests, attached only when the
// environment variable VELQ_TEST_PAD names a FIFO. SDL sees it as any
// game controller, so what it drives goes the whole way a real pad's
// input goes. Each line written to the FIFO is one change:
//   press NAME | release NAME    NAME: a b x y start back lb rb up down left right
//   stick X Y                    the left stick, -32768 to 32767 on each axis
//   unplug | plug                the controller taken away, and attached again
// Lines it cannot read are said on standard error and skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

typedef struct _SDL_Joystick SDL_Joystick;

namespace velq {

class TestPad {
 public:
  // Attaches the controller and listens to `fifo`; `changed` is called
  // after lines were applied. Nothing (and a word on standard error) when
  // either fails.
  static std::unique_ptr<TestPad> Attach(const std::string& fifo, std::function<void()> changed);
  ~TestPad();
  TestPad(const TestPad&) = delete;
  TestPad& operator=(const TestPad&) = delete;

  // Called from the FIFO's GLib source.
  void OnReadable();

 private:
  TestPad(int fd, std::function<void()> changed);
  void Apply(std::string_view line);
  bool Plug();
  void Unplug();

  SDL_Joystick* joystick_ = nullptr;  // none while unplugged
  int instance_ = -1;                 // SDL's id of the joystick; device indexes shift as devices go
  int fd_;
  unsigned source_ = 0;
  std::string partial_;  // a line not yet ended
  std::function<void()> changed_;
};

}  // namespace velq
