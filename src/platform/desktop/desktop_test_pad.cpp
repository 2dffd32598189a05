// The tests' virtual controller, driven through a FIFO.
#include "platform/desktop/desktop_test_pad.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/audio/lazy_device_libraries.h"
namespace velq {
namespace {

// Loaded already: the controllers are read only once it is.
const LibSdl& Sdl() {
  return *LoadLibSdl();
}

// SDL maps a virtual game controller's buttons and axes in the order of
// its own SDL_GameControllerButton and SDL_GameControllerAxis values.
std::optional<int> ButtonNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kButtons[] = {
      {"a", SDL_CONTROLLER_BUTTON_A},
      {"b", SDL_CONTROLLER_BUTTON_B},
      {"x", SDL_CONTROLLER_BUTTON_X},
      {"y", SDL_CONTROLLER_BUTTON_Y},
      {"back", SDL_CONTROLLER_BUTTON_BACK},
      {"start", SDL_CONTROLLER_BUTTON_START},
      {"lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {"rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  for (const auto& [n, button] : kButtons)
    if (n == name) return button;
  return std::nullopt;
}

std::optional<int> AxisValue(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < -32768 || value > 32767) return std::nullopt;
  return value;
}

gboolean OnFifoSignal(gint, GIOCondition, gpointer data) {
  static_cast<TestPad*>(data)->OnReadable();
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::unique_ptr<TestPad> TestPad::Attach(const std::string& fifo, std::function<void()> changed) {
  struct stat st {};
  if (stat(fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
    std::fprintf(stderr, "velquorin: VELQ_TEST_PAD: %s is no FIFO\n", fifo.c_str());
    return nullptr;
  }
  // Open for writing too, so that a writer closing it is no end of file
  // (which a FIFO would report as readable ever after).
  const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::perror("velquorin: VELQ_TEST_PAD");
    return nullptr;
  }
  auto pad = std::unique_ptr<TestPad>(new TestPad(fd, std::move(changed)));
  if (!pad->Plug()) return nullptr;
  return pad;
}

TestPad::TestPad(int fd, std::function<void()> changed) : fd_(fd), changed_(std::move(changed)) {
  source_ = g_unix_fd_add(fd_, G_IO_IN, OnFifoSignal, this);
}

TestPad::~TestPad() {
  g_source_remove(source_);
  close(fd_);
  Unplug();
}

bool TestPad::Plug() {
  if (joystick_) return true;
  const int index = Sdl().SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
  joystick_ = index < 0 ? nullptr : Sdl().SDL_JoystickOpen(index);
  if (!joystick_) {
    std::fprintf(stderr, "velquorin: VELQ_TEST_PAD: no virtual controller: %s\n", Sdl().SDL_GetError());
    if (index >= 0) Sdl().SDL_JoystickDetachVirtual(index);
    return false;
  }
  instance_ = Sdl().SDL_JoystickInstanceID(joystick_);
  return true;
}

void TestPad::Unplug() {
  if (!joystick_) return;
  Sdl().SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < Sdl().SDL_NumJoysticks(); ++i) {
    if (Sdl().SDL_JoystickGetDeviceInstanceID(i) == instance_) {
      Sdl().SDL_JoystickDetachVirtual(i);
      break;
    }
  }
}

void TestPad::OnReadable() {
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(fd_, buffer, sizeof buffer)) > 0) partial_.append(buffer, static_cast<size_t>(got));
  size_t start = 0;
  for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    Apply(std::string_view(partial_).substr(start, end - start));
  partial_.erase(0, start);
  if (partial_.size() > 4096) partial_.clear();  // no line is that long: what came is no line of ours
  changed_();
}

// Each change is taken in by SDL before the next one is made: a press and
// its release in one read are still two events.
void TestPad::Apply(std::string_view line) {
  const size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  bool ok = false;
  if (line == "unplug") {
    Unplug();
    ok = true;
  } else if (line == "plug") {
    ok = Plug();
  } else if (!joystick_) {
    ok = false;  // nothing to press while unplugged
  } else if (verb == "press" || verb == "release") {
    if (const std::optional<int> button = ButtonNamed(rest))
      ok = Sdl().SDL_JoystickSetVirtualButton(joystick_, *button, verb == "press" ? SDL_PRESSED : SDL_RELEASED) == 0;
  } else if (verb == "stick") {
    const size_t gap = rest.find(' ');
    const std::optional<int> x = AxisValue(rest.substr(0, gap));
    const std::optional<int> y = gap == std::string_view::npos ? std::nullopt : AxisValue(rest.substr(gap + 1));
    ok = x && y &&
         Sdl().SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(*x)) == 0 &&
         Sdl().SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(*y)) == 0;
  }
  if (!ok) {
    std::fprintf(stderr, "velquorin: VELQ_TEST_PAD: cannot read '%.*s'\n", static_cast<int>(line.size()), line.data());
    return;
  }
  Sdl().SDL_JoystickUpdate();
}

}  // namespace velq
