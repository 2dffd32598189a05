// The gamepad through SDL's game controller support.
#include "platform/desktop/desktop_gamepad.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/lazy_device_libraries.h"
#include "platform/desktop/desktop_test_pad.h"

namespace velq {
namespace {

// Loaded already: the controllers are read only once it is.
const LibSdl& Sdl() {
  return *LoadLibSdl();
}

// After /dev/input changed, SDL is asked this long, this often: a device
// node appears before the system has made it readable.
constexpr uint32_t kLookAfterChangeMs = 3000;
constexpr uint32_t kLookMs = 250;

// Clock values compared across the 32-bit wrap, as the engine compares them.
bool Before(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) < 0;
}

std::optional<PadButton> PadButtonOf(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::kX;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::kY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::kLb;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::kRb;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::kRight;
    default:
      return std::nullopt;  // the guide button, the sticks' clicks, the extras
  }
}

bool IsDirection(Control c) {
  return c == Control::kUp || c == Control::kDown || c == Control::kLeft || c == Control::kRight;
}

void PushControl(MessageQueue& queue, Control control) {
  queue.Push({MessageKind::kControl, 0, 0, static_cast<uint32_t>(control)});
}

gboolean OnDevicesSignal(gint fd, GIOCondition, gpointer data) {
  // Only that something changed matters; the events themselves are dropped.
  alignas(inotify_event) char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  static_cast<DesktopGamepad*>(data)->OnDevicesChanged();
  return G_SOURCE_CONTINUE;
}

gboolean OnNodeSignal(gint fd, GIOCondition condition, gpointer data) {
  // SDL reads the same input from its own descriptor: ours is only emptied.
  char buffer[1024];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
  }
  const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || (condition & (G_IO_ERR | G_IO_HUP));
  static_cast<DesktopGamepad*>(data)->OnNodeInput(fd, gone);
  return G_SOURCE_REMOVE;  // armed again when its rest is over
}

}  // namespace

DesktopGamepad::DesktopGamepad(std::function<bool()> sdl_free, std::function<FocusState()> focus)
    : sdl_free_(std::move(sdl_free)), focus_(std::move(focus)) {}

DesktopGamepad::~DesktopGamepad() {
  if (watch_source_) g_source_remove(watch_source_);
  if (watch_fd_ >= 0) close(watch_fd_);
  while (!node_watches_.empty()) Unwatch(node_watches_.begin()->first);
  if (!sdl_up_) return;
  test_pad_.reset();
  for (auto& [id, controller] : controllers_) Sdl().SDL_GameControllerClose(controller);
  Sdl().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Whether the system has an input device with a joystick's or a gamepad's
// buttons (BTN_JOYSTICK..BTN_THUMBR, 0x120..0x13e) or a joystick handler:
// only then is SDL worth loading. The kernel lists every input device in
// /proc/bus/input/devices, each "B: KEY=" line a bit mask in 64-bit words,
// the highest first.
bool ControllerAttached() {
  std::ifstream devices("/proc/bus/input/devices");
  std::string line;
  while (std::getline(devices, line)) {
    if (line.rfind("H: Handlers=", 0) == 0 &&
        (line.find("=js") != std::string::npos || line.find(" js") != std::string::npos))
      return true;
    if (line.rfind("B: KEY=", 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream masks(line.substr(7));
    for (std::string word; masks >> word;) words.push_back(word);
    if (words.size() < 5) continue;  // no bit at or above 0x100
    const std::string& bits_256 = words[words.size() - 5];
    if ((std::strtoull(bits_256.c_str(), nullptr, 16) >> 32) != 0) return true;
  }
  return false;
}

void DesktopGamepad::Start() {
  started_ = true;
  // SDL's event part would catch SIGINT and SIGTERM (where nobody had) to
  // turn them into an event nobody reads: the ends of a run are the
  // program's own business.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (Sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "velquorin: no gamepad support: %s\n", Sdl().SDL_GetError());
    return;
  }
  sdl_up_ = true;
  if (const char* path = std::getenv("VELQ_TEST_PAD"); path && *path)
    test_pad_ = TestPad::Attach(path, [this] { OnTestInput(); });
  pump_now_ = true;  // the controllers attached already come as added
}

// /dev/input, or /dev until /dev/input appears (a system with no input
// device at all, such as a container, may have none).
void DesktopGamepad::WatchDevices() {
  if (watch_fd_ < 0) {
    watch_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd_ < 0) return;  // no hot-plug then: what is attached at start still works
    watch_source_ = g_unix_fd_add(watch_fd_, G_IO_IN, OnDevicesSignal, this);
  }
  if (inotify_add_watch(watch_fd_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) >= 0) {
    watching_parent_ = false;
    return;
  }
  if (!watching_parent_) watching_parent_ = inotify_add_watch(watch_fd_, "/dev", IN_CREATE | IN_MOVED_TO) >= 0;
}

void DesktopGamepad::OnDevicesChanged() {
  if (watching_parent_) WatchDevices();
  devices_changed_ = true;
}

std::optional<uint32_t> DesktopGamepad::DueMs(uint32_t now_ms) {
  if (!sdl_up_) return std::nullopt;  // the sound's opening wakes the loop when it ends
  if (pump_now_ || devices_changed_) return now_ms;
  std::optional<uint32_t> due;
  auto consider = [&due](uint32_t t) {
    if (!due || Before(t, *due)) due = t;
  };
  if (!held_.empty()) consider(next_repeat_ms_);
  if (NeedsPolling() || look_until_ms_) consider(next_poll_ms_);
  for (const auto& [id, watch] : node_watches_)
    if (watch.rests_until) consider(*watch.rests_until);
  return due;
}

bool DesktopGamepad::NeedsPolling() const {
  return std::any_of(controllers_.begin(), controllers_.end(), [this](const auto& entry) {
    return !node_watches_.contains(entry.first) && !test_driven_.contains(entry.first);
  });
}

void DesktopGamepad::OnNodeInput(int fd, bool gone) {
  for (auto& [id, watch] : node_watches_) {
    if (watch.fd != fd) continue;
    watch.source = 0;
    pump_now_ = true;
    if (gone) {
      // Unplugged: SDL says so at the pump; until then it is asked.
      close(watch.fd);
      node_watches_.erase(id);
    } else {
      watch.rests_until = std::nullopt;  // timed at the next serve
    }
    return;
  }
}

// Each node that woke the loop rests kPollMs from the pump that read its
// input, then is armed again; input that came meanwhile wakes it at once.
void DesktopGamepad::RestOrArmNodes(uint32_t now_ms) {
  for (auto& [id, watch] : node_watches_) {
    if (watch.source) continue;
    if (!watch.rests_until) {
      watch.rests_until = now_ms + kPollMs;
    } else if (!Before(now_ms, *watch.rests_until)) {
      watch.rests_until.reset();
      watch.source =
          g_unix_fd_add(watch.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP), OnNodeSignal, this);
    }
  }
}

// The test pad's controller wakes the loop through its FIFO; another is
// watched through its input node (/dev/input/event*), which only SDL's
// evdev driver reports: a HID node may report all the time.
void DesktopGamepad::WatchNode(int32_t controller, int device_index) {
  if (test_pad_ && Sdl().SDL_JoystickIsVirtual(device_index)) {
    test_driven_.insert(controller);
    return;
  }
  SDL_GameController* pad = controllers_.at(controller);
  const char* path = Sdl().SDL_JoystickPath(Sdl().SDL_GameControllerGetJoystick(pad));
  if (!path || std::strncmp(path, "/dev/input/event", 16) != 0) return;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  NodeWatch& watch = node_watches_[controller];
  watch.fd = fd;
  watch.source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP), OnNodeSignal, this);
}

void DesktopGamepad::Unwatch(int32_t controller) {
  test_driven_.erase(controller);
  auto it = node_watches_.find(controller);
  if (it == node_watches_.end()) return;
  if (it->second.source) g_source_remove(it->second.source);
  close(it->second.fd);
  node_watches_.erase(it);
}

void DesktopGamepad::Serve(uint32_t now_ms, MessageQueue& queue) {
  if (!started_) {
    // The devices are watched from the first serve; SDL starts once a
    // controller is seen (or the tests' virtual one is asked for).
    if (!watched_) {
      watched_ = true;
      WatchDevices();
      const char* test_pad = std::getenv("VELQ_TEST_PAD");
      wanted_ = (test_pad && *test_pad) || ControllerAttached();
    } else if (!wanted_ && devices_changed_) {
      wanted_ = ControllerAttached();
      if (!wanted_) devices_changed_ = false;
    }
    if (!wanted_ || !sdl_free_()) return;
    Start();
  }
  if (!sdl_up_) return;
  if (devices_changed_) {
    devices_changed_ = false;
    look_until_ms_ = now_ms + kLookAfterChangeMs;
    pump_now_ = true;
  }
  if (look_until_ms_ && Before(*look_until_ms_, now_ms)) look_until_ms_.reset();
  const FocusState focus = focus_();
  accepting_ = focus.focused && focus.losses == losses_seen_;
  losses_seen_ = focus.losses;
  if (!accepting_) DropHeld(queue);
  const bool polling = NeedsPolling() || look_until_ms_;
  if (pump_now_ || (polling && !Before(now_ms, next_poll_ms_))) {
    pump_now_ = false;
    Pump(now_ms, queue);
    next_poll_ms_ = now_ms + (NeedsPolling() ? kPollMs : kLookMs);
  }
  RestOrArmNodes(now_ms);
  if (!held_.empty() && !Before(now_ms, next_repeat_ms_)) {
    PushControl(queue, held_.back().direction);
    next_repeat_ms_ = now_ms + kRepeatMs;
  }
}

void DesktopGamepad::Pump(uint32_t now_ms, MessageQueue& queue) {
  Sdl().SDL_PumpEvents();
  SDL_Event event;
  while (Sdl().SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED) > 0) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* controller = Sdl().SDL_GameControllerOpen(event.cdevice.which)) {
          const int32_t id = Sdl().SDL_JoystickInstanceID(Sdl().SDL_GameControllerGetJoystick(controller));
          if (controllers_.emplace(id, controller).second)
            WatchNode(id, event.cdevice.which);
          else
            Sdl().SDL_GameControllerClose(controller);  // told twice
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        Remove(event.cdevice.which, queue);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        OnButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now_ms, queue);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          OnStick(event.caxis.which, now_ms, queue);
        break;
      default:
        break;
    }
  }
  // Nobody else reads SDL's queue: the joystick's own events, the sound
  // devices' and the like would only pile up there.
  Sdl().SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void DesktopGamepad::OnButton(int32_t controller, int button, bool down, uint32_t now_ms, MessageQueue& queue) {
  if (!controllers_.contains(controller)) return;
  const std::optional<PadButton> pad = PadButtonOf(button);
  if (!pad) return;
  const PadAction action = ActionOfPadButton(*pad);
  if (action.holds_skip) {
    SetSkip(controller, down && accepting_, queue);
    return;
  }
  if (action.control && IsDirection(*action.control)) {
    if (down && accepting_)
      Hold({controller, button, *action.control}, now_ms, queue);
    else
      LetGo(controller, button, now_ms);
    return;
  }
  if (!down || !accepting_) return;
  if (action.control) PushControl(queue, *action.control);
  if (action.character) queue.Push({MessageKind::kChar, 0, 0, action.character});
}

// The main axis decides where the stick points; past kStickOn it may turn
// to another side, below kStickOff it lets go.
void DesktopGamepad::OnStick(int32_t controller, uint32_t now_ms, MessageQueue& queue) {
  auto it = controllers_.find(controller);
  if (it == controllers_.end()) return;
  const int x = Sdl().SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = Sdl().SDL_GameControllerGetAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY);
  const int reach = std::max(std::abs(x), std::abs(y));
  const Control side =
      std::abs(x) > std::abs(y) ? (x < 0 ? Control::kLeft : Control::kRight) : (y < 0 ? Control::kUp : Control::kDown);
  std::optional<Control>& points = sticks_[controller];
  std::optional<Control> now_points = points;
  if (reach < kStickOff)
    now_points.reset();
  else if (reach >= kStickOn)
    now_points = side;
  if (now_points == points) return;
  points = now_points;
  LetGo(controller, kStickSource, now_ms);
  // Pushed while the window lacked the focus, it waits for the next move.
  if (now_points && accepting_) Hold({controller, kStickSource, *now_points}, now_ms, queue);
}

void DesktopGamepad::Hold(const Holder& holder, uint32_t now_ms, MessageQueue& queue) {
  LetGo(holder.controller, holder.source, now_ms);
  held_.push_back(holder);
  PushControl(queue, holder.direction);
  next_repeat_ms_ = now_ms + kRepeatDelayMs;
}

// Letting go of the newest direction while an older one is still held
// goes back to that one, after the delay, as a new press would not.
void DesktopGamepad::LetGo(int32_t controller, int source, uint32_t now_ms) {
  const bool was_newest = !held_.empty() && held_.back().controller == controller && held_.back().source == source;
  std::erase_if(held_, [&](const Holder& h) { return h.controller == controller && h.source == source; });
  if (was_newest && !held_.empty()) next_repeat_ms_ = now_ms + kRepeatDelayMs;
}

void DesktopGamepad::Remove(int32_t controller, MessageQueue& queue) {
  auto it = controllers_.find(controller);
  if (it == controllers_.end()) return;
  Unwatch(controller);
  Sdl().SDL_GameControllerClose(it->second);
  controllers_.erase(it);
  sticks_.erase(controller);
  std::erase_if(held_, [&](const Holder& h) { return h.controller == controller; });
  SetSkip(controller, false, queue);
}

void DesktopGamepad::DropHeld(MessageQueue& queue) {
  held_.clear();
  if (skip_holders_.empty()) return;
  skip_holders_.clear();
  queue.Push({MessageKind::kHold, 0, 0, static_cast<uint32_t>(HeldControl::kSkip)});
}

// Skip is held while any controller's RB is down.
void DesktopGamepad::SetSkip(int32_t controller, bool down, MessageQueue& queue) {
  const bool was_held = !skip_holders_.empty();
  if (down)
    skip_holders_.insert(controller);
  else
    skip_holders_.erase(controller);
  const bool held = !skip_holders_.empty();
  if (held != was_held) queue.Push({MessageKind::kHold, held ? 1 : 0, 0, static_cast<uint32_t>(HeldControl::kSkip)});
}

}  // namespace velq
