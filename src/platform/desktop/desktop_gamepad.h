// The gamepad, through SDL's game controller support: buttons become the
// messages ActionOfPadButton names (the same mapping the headless input's
// `pad` uses), the D-pad and the left stick the arrows, and RB held the
// skip hold. Controllers come and go while the game runs.
//
// SDL (and the sound libraries it brings) is loaded only once the system
// lists an input device with a joystick's or a gamepad's buttons; until
// then only /dev/input is watched.
//
// SDL reads its controllers only when asked (SDL_PumpEvents), and keeps
// their descriptors to itself. So each controller's device node is opened
// a second time here (an input device tells every reader everything): when
// it has input, the loop wakes and SDL is asked. After a wake the node
// rests kPollMs, so a pad that reports all the time (a trembling stick)
// costs no more than asking every kPollMs would, and one left alone wakes
// nobody. A controller whose node cannot be read so (none in /dev/input,
// as with SDL's own HID drivers, or no permission) is asked every kPollMs
// while attached; the test pad's input wakes the loop itself. While no
// controller is attached nothing is asked. A controller plugged in shows
// as a new entry in /dev/input, which is watched (inotify, a descriptor of
// the GLib main context), so the first one is found without any polling:
// after such a change SDL is asked for a few seconds, the time the system
// takes to set the new device up.
//
// Input while the window lacks the focus is not the game's: presses then
// are dropped (those made while a modal box ran its own loop too, which
// are read only after it), and losing the focus ends the skip hold and the
// repeat of a held direction.
//
// For the tests, VELQ_TEST_PAD=<FIFO> attaches a virtual controller (SDL's
// virtual joystick) that the lines written to the FIFO drive (see
// desktop_test_pad.h); unset, nothing of it exists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/controls.h"
#include "platform/desktop/desktop_loop.h"

typedef struct _SDL_GameController SDL_GameController;

namespace velq {

class TestPad;

// The window's keyboard focus now, and how often it was lost so far.
struct FocusState {
  bool focused = false;
  uint32_t losses = 0;
};

class DesktopGamepad : public LoopWork {
 public:
  static constexpr uint32_t kPollMs = 50;
  // A held direction repeats after kRepeatDelayMs, then every kRepeatMs.
  static constexpr uint32_t kRepeatDelayMs = 400;
  static constexpr uint32_t kRepeatMs = 100;
  // The stick points once past kStickOn of its travel on its main axis,
  // and lets go below kStickOff: a stick resting near the edge of the
  // dead zone does not flicker.
  static constexpr int kStickOn = 16000;
  static constexpr int kStickOff = 12000;

  // `sdl_free`: whether SDL may be started now (the sound card's opening,
  // on a thread of its own, starts SDL too, and SDL's start is not safe
  // from two threads at once). `focus`: the window's focus.
  DesktopGamepad(std::function<bool()> sdl_free, std::function<FocusState()> focus);
  ~DesktopGamepad() override;
  DesktopGamepad(const DesktopGamepad&) = delete;
  DesktopGamepad& operator=(const DesktopGamepad&) = delete;

  void Serve(uint32_t now_ms, MessageQueue& queue) override;
  std::optional<uint32_t> DueMs(uint32_t now_ms) override;

  // --- called from the GLib sources --------------------------------------------
  void OnDevicesChanged();
  void OnTestInput() { pump_now_ = true; }
  // A controller's node has input (`gone`: it can no longer be read); its
  // source has removed itself.
  void OnNodeInput(int fd, bool gone);

 private:
  // Who holds a direction: a D-pad button or the stick, of one controller.
  struct Holder {
    int32_t controller;
    int source;  // the SDL button, or kStickSource
    Control direction;
  };
  static constexpr int kStickSource = -1;
  // A controller's device node, read beside SDL only to wake the loop.
  struct NodeWatch {
    int fd = -1;
    unsigned source = 0;                  // the GLib source while armed
    std::optional<uint32_t> rests_until;  // when it is armed again after a wake
  };

  void Start();
  void WatchDevices();
  void Pump(uint32_t now_ms, MessageQueue& queue);
  void OnButton(int32_t controller, int button, bool down, uint32_t now_ms, MessageQueue& queue);
  void OnStick(int32_t controller, uint32_t now_ms, MessageQueue& queue);
  void Hold(const Holder& holder, uint32_t now_ms, MessageQueue& queue);
  void LetGo(int32_t controller, int source, uint32_t now_ms);
  void Remove(int32_t controller, MessageQueue& queue);
  void WatchNode(int32_t controller, int device_index);
  void Unwatch(int32_t controller);
  void RestOrArmNodes(uint32_t now_ms);
  // Whether some attached controller wakes the loop neither by its node
  // nor as the test pad, so that SDL must be asked every kPollMs.
  bool NeedsPolling() const;
  void DropHeld(MessageQueue& queue);
  void SetSkip(int32_t controller, bool down, MessageQueue& queue);

  std::function<bool()> sdl_free_;
  std::function<FocusState()> focus_;
  uint32_t losses_seen_ = 0;
  bool accepting_ = false;  // the window had the focus throughout since the last serve
  bool started_ = false;
  bool watched_ = false;                                // /dev/input watched
  bool wanted_ = false;                                 // a controller is attached: SDL is worth loading
  bool sdl_up_ = false;                                 // SDL's game controller support started
  std::map<int32_t, SDL_GameController*> controllers_;  // by SDL instance id
  std::map<int32_t, std::optional<Control>> sticks_;    // where each controller's stick points
  std::vector<Holder> held_;                            // directions held, the newest last
  uint32_t next_repeat_ms_ = 0;
  std::set<int32_t> skip_holders_;  // controllers whose RB is down
  uint32_t next_poll_ms_ = 0;
  bool devices_changed_ = false;
  std::optional<uint32_t> look_until_ms_;  // asking SDL after a change in /dev/input
  bool pump_now_ = false;
  int watch_fd_ = -1;
  unsigned watch_source_ = 0;
  bool watching_parent_ = false;  // /dev/input is missing: /dev is watched for it
  std::unique_ptr<TestPad> test_pad_;
  std::map<int32_t, NodeWatch> node_watches_;  // by SDL instance id
  std::set<int32_t> test_driven_;              // the test pad's controller
};

}  // namespace velq
