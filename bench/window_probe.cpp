// window_probe: watches the game's window from outside, the way a player's
// eye would, for bench/window_figures.sh. It starts the program itself (so
// it knows the moment of launch and the process to read processor time
// from), follows the window's X damage, and reads pixels back from the X
// server to tell one shown frame from another.
//
//   window_probe launch PROGRAM [ARGS...]
//       prints "launch_ms N": launch to the first bright pixel in the top
//       left text cell (8..60, 16..50) of the window.
//   window_probe fade NOMINAL_MS PROGRAM [ARGS...]
//       the game shows black, then cross-fades to white: prints the number
//       of distinct shades the centre pixel showed, the time from the first
//       shade above black to the first pure white, and the processor time
//       of the program per wall second between them.
//   window_probe idle SECONDS PROGRAM [ARGS...]
//       after the first text and one settling second, the processor time of
//       the program over SECONDS, in percent of one core, and how many times
//       the wait cursor's cell changed meanwhile (read back every 20 ms).
//   window_probe idle_after ACTIONS SECONDS PROGRAM [ARGS...]
//       as `idle`, but first, after the first text, does ACTIONS (comma
//       separated, "-" for none): "click" or "right" (a left or right click
//       in the window's middle), "key=NAME" (an X key symbol name such as
//       Return), "sleep=MS"; then settles and measures as `idle` does. Also
//       prints "idle_frames N": the window's damage reports meanwhile.
//   window_probe click COUNT PROGRAM [ARGS...]
//       after the first text, COUNT times: wait 400 ms, click in the window
//       (XTest), time until the window's next damage. Prints each and the
//       median.
//   window_probe memory PROGRAM [ARGS...]
//       after the first text and two settling seconds (the click wait):
//       the program's resident memory ("rss_kib N", from smaps_rollup), its
//       anonymous part, the shared libraries mapped, its dirty and clean
//       pages, private and shared ("private_dirty_kib N"...), and the
//       resident memory of each mapping ("rss_of KiB NAME", the largest
//       first).
//       With VELQ_PROBE_AT_MS, taken that long after the window shows;
//       with VELQ_PROBE_SMAPS=FILE, the program's smaps copied there.
//   window_probe sound FILE PROGRAM [ARGS...]
//       with SDL's disk driver recording to FILE (set in the environment
//       by the caller): after the first text and a settling half second,
//       one click, then the time until the recording holds its first
//       sample that is not silence ("first_sound_ms N").
//   window_probe floor SECONDS STEP_MS [ANY...]
//       what the idle figure cannot go below on this machine and X server:
//       a bare X client that wakes every STEP_MS and puts one 17x17 cell
//       (the wait cursor's frame) on a 640x480 window, measured as `idle`
//       measures the program. Trailing arguments are ignored.
//
// The program is ended (SIGTERM) once the figure is taken.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Nanoseconds on a processor, summed over the threads of `pid`.
int64_t CpuNs(pid_t pid) {
  int64_t total = 0;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  FILE* list = popen(("cat " + task + "/*/schedstat 2>/dev/null").c_str(), "r");
  if (!list) return -1;
  long long run = 0, wait = 0, slices = 0;
  while (std::fscanf(list, "%lld %lld %lld", &run, &wait, &slices) == 3) total += run;
  pclose(list);
  return total;
}

struct Probe {
  Display* display = nullptr;
  int damage_event = 0, damage_error = 0;
  Window window = 0;
  Damage damage = 0;
  pid_t child = 0;

  bool Open() {
    display = XOpenDisplay(nullptr);
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) return false;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    return true;
  }

  void Spawn(char** argv) {
    child = fork();
    if (child == 0) {
      execvp(argv[0], argv);
      _exit(127);
    }
  }

  // Waits for the next X event up to `until_us`; false on time out.
  bool NextEvent(XEvent* ev, int64_t until_us) {
    while (!XPending(display)) {
      const int64_t left_us = until_us - NowUs();
      if (left_us <= 0) return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>((left_us + 999) / 1000));
    }
    XNextEvent(display, ev);
    return true;
  }

  // The program's top-level window: the first mapped child of the root
  // whose class is "Velquorin".
  bool IsGameWindow(Window w) {
    XClassHint hint{};
    if (!XGetClassHint(display, w, &hint)) return false;
    const bool ours = hint.res_class && std::strcmp(hint.res_class, "Velquorin") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return ours;
  }

  // The program's window below `w`, searched depth first; 0 when none.
  Window FindGameWindow(Window w) {
    if (IsGameWindow(w)) {
      XWindowAttributes a{};
      return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable ? w : 0;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = FindGameWindow(children[i]);
    if (children) XFree(children);
    return found;
  }

  // Waits until the program's window is shown (a window manager may have
  // put it in a frame of its own, so the tree is searched each time the
  // root's children change, and every 5 ms); the time or 0 on time out.
  int64_t WaitForWindow(int64_t until_us) {
    XEvent ev;
    while (!window) {
      window = FindGameWindow(DefaultRootWindow(display));
      if (window) break;
      if (NowUs() >= until_us) return 0;
      NextEvent(&ev, std::min(until_us, NowUs() + 5000));
    }
    damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    return NowUs();
  }

  // Waits for one damage report and clears the damage; its time or 0.
  int64_t NextDamage(int64_t until_us) {
    XEvent ev;
    while (NextEvent(&ev, until_us)) {
      if (ev.type == damage_event + XDamageNotify) {
        XDamageSubtract(display, damage, None, None);
        return NowUs();
      }
    }
    return 0;
  }

  // The brightest channel in a rectangle of the window (0 when unreadable).
  int Brightest(int x, int y, int w, int h) {
    XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return 0;
    int best = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const unsigned long p = XGetPixel(image, i, j);
        best = std::max({best, int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)});
      }
    XDestroyImage(image);
    return best;
  }

  // Waits until the first text cell shows a bright pixel; its time or 0.
  int64_t WaitForText(int64_t until_us) {
    if (!window && !WaitForWindow(until_us)) return 0;
    while (true) {
      if (Brightest(8, 16, 52, 34) >= 200) return NowUs();
      if (!NextDamage(until_us)) return 0;
    }
  }

  void Click(unsigned button = 1) {
    Window child_window = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 320, 240, &rx, &ry, &child_window);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
  }

  void Key(const char* name) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    if (!code) return;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
  }

  // The whole screen (dialogs too) as a binary PPM, to see what a wait showed.
  void Shot(const char* path) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    XImage* image = XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    FILE* out = std::fopen(path, "wb");
    if (image && out) {
      std::fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          const unsigned long c = XGetPixel(image, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                        static_cast<unsigned char>(c)};
          std::fwrite(rgb, 1, 3, out);
        }
    }
    if (out) std::fclose(out);
    if (image) XDestroyImage(image);
  }

  // Damage reports until `until_us`, cleared as they come.
  int CountDamage(int64_t until_us) {
    int count = 0;
    while (NextDamage(until_us)) ++count;
    return count;
  }

  void End() {
    if (child > 0) {
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
  }

  // Drains damage until none comes for `quiet_ms`.
  void Settle(int quiet_ms) {
    while (NextDamage(NowUs() + quiet_ms * 1000)) {
    }
  }
};

int Launch(Probe& p, char** argv) {
  const int64_t start_us = NowUs();
  p.Spawn(argv);
  const int64_t text_us = p.WaitForText(start_us + 10'000'000);
  p.End();
  if (!text_us) return std::puts("launch_ms none"), 1;
  std::printf("launch_ms %.1f\n", (text_us - start_us) / 1000.0);
  return 0;
}

int Fade(Probe& p, int nominal_ms, char** argv) {
  p.Spawn(argv);
  const int64_t until_us = NowUs() + 20'000'000;
  if (!p.WaitForWindow(until_us)) return std::puts("fade none"), 1;
  std::set<int> shades;
  int64_t first_us = 0, last_us = 0, cpu_first = 0;
  while (const int64_t at_us = p.NextDamage(until_us)) {
    const int shade = p.Brightest(320, 240, 1, 1);
    if (shade == 0) continue;
    if (!first_us) first_us = at_us, cpu_first = CpuNs(p.child);
    shades.insert(shade);
    if (shade == 255) {
      last_us = at_us;
      break;
    }
  }
  const int64_t cpu_last = CpuNs(p.child);
  p.End();
  if (!last_us) return std::puts("fade incomplete"), 1;
  const double wall_ms = (last_us - first_us) / 1000.0;
  std::printf("fade_frames %zu\nfade_ms %.1f\nfade_length_error_pct %.2f\nfade_cpu_per_wall_s %.3f\n", shades.size(),
              wall_ms, (wall_ms - nominal_ms) * 100.0 / nominal_ms, (cpu_last - cpu_first) / 1e6 / wall_ms);
  return 0;
}

// Does the comma-separated `actions` of `idle_after`, 300 ms apart.
void Act(Probe& p, const std::string& actions) {
  size_t at = 0;
  while (at < actions.size()) {
    size_t end = actions.find(',', at);
    if (end == std::string::npos) end = actions.size();
    const std::string action = actions.substr(at, end - at);
    at = end + 1;
    p.CountDamage(NowUs() + 300'000);  // a fixed pause: an animated cursor never settles
    if (action == "click") p.Click(1);
    if (action == "right") p.Click(3);
    if (action.starts_with("key=")) p.Key(action.c_str() + 4);
    if (action.starts_with("sleep=")) usleep(std::atoi(action.c_str() + 6) * 1000);
  }
}

int Idle(Probe& p, double seconds, char** argv, const std::string& actions = "-") {
  p.Spawn(argv);
  if (!p.WaitForText(NowUs() + 10'000'000)) return p.End(), std::puts("idle none"), 1;
  Act(p, actions);
  p.CountDamage(NowUs() + 1'000'000);
  XDamageSubtract(p.display, p.damage, None, None);
  // The cursor's place: the first pixel of a cell colour (pure red, green
  // or blue) in the text rows; its changes are counted meanwhile, so a
  // figure from a cursor that stood still cannot pass for a cheap one.
  int cursor_x = -1, cursor_y = -1;
  if (XImage* image = XGetImage(p.display, p.window, 0, 0, 640, 120, AllPlanes, ZPixmap)) {
    for (int y = 0; y < 120 && cursor_x < 0; ++y)
      for (int x = 0; x < 640; ++x)
        if (const unsigned long c = XGetPixel(image, x, y) & 0xFFFFFF; c == 0xFF0000 || c == 0xFF00 || c == 0xFF) {
          cursor_x = x, cursor_y = y;
          break;
        }
    XDestroyImage(image);
  }
  auto cursor_colour = [&]() -> unsigned long {
    if (cursor_x < 0) return 0;
    XImage* image = XGetImage(p.display, p.window, cursor_x, cursor_y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long c = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return c;
  };
  int steps = 0, frames = 0;
  unsigned long last = cursor_colour();
  const int64_t cpu0 = CpuNs(p.child), t0 = NowUs();
  while (NowUs() - t0 < static_cast<int64_t>(seconds * 1e6)) {
    frames += p.CountDamage(NowUs() + 20'000);
    const unsigned long c = cursor_colour();
    steps += c != last;
    last = c;
  }
  const int64_t cpu1 = CpuNs(p.child), t1 = NowUs();
  if (const char* shot = std::getenv("VELQ_PROBE_SHOT")) p.Shot(shot);
  p.End();
  std::printf("idle_core_pct %.4f\nidle_cursor_steps %d\nidle_frames %d\n", (cpu1 - cpu0) / 1e3 / (t1 - t0) * 100.0,
              steps, frames);
  return 0;
}

int Click(Probe& p, int count, char** argv) {
  p.Spawn(argv);
  if (!p.WaitForText(NowUs() + 10'000'000)) return p.End(), std::puts("click none"), 1;
  std::vector<double> delays_ms;
  for (int i = 0; i < count; ++i) {
    p.Settle(400);
    const int64_t sent_us = NowUs();
    p.Click();
    const int64_t seen_us = p.NextDamage(sent_us + 2'000'000);
    if (!seen_us) break;
    delays_ms.push_back((seen_us - sent_us) / 1000.0);
    std::printf("click_ms %.2f\n", delays_ms.back());
  }
  p.End();
  if (delays_ms.empty()) return std::puts("click none"), 1;
  std::sort(delays_ms.begin(), delays_ms.end());
  std::printf("click_median_ms %.2f\n", delays_ms[delays_ms.size() / 2]);
  return 0;
}

// Each mapping's resident KiB from /proc/PID/smaps, summed by file (the
// heap, the stacks and nameless mappings under their bracketed names).
std::vector<std::pair<long, std::string>> ResidentByMapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<std::pair<long, std::string>> by_name;
  std::string line, name;
  auto add = [&by_name](const std::string& n, long kib) {
    for (auto& [total, seen] : by_name)
      if (seen == n) return void(total += kib);
    by_name.emplace_back(kib, n);
  };
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      // "start-end perms offset dev inode   name"
      std::istringstream fields(line);
      std::string skip;
      for (int i = 0; i < 5; ++i) fields >> skip;
      name.clear();  // an anonymous mapping has none
      std::getline(fields >> std::ws, name);
      if (name.empty()) name = "[anonymous]";
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) add(name, std::strtol(line.c_str() + 4, nullptr, 10));
  }
  std::sort(by_name.rbegin(), by_name.rend());
  return by_name;
}

long RollupKiB(pid_t pid, const char* key) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

int Memory(Probe& p, char** argv) {
  p.Spawn(argv);
  // A game whose text is not in the top left cell (the demo) is measured
  // VELQ_PROBE_AT_MS after its window shows instead.
  const char* at_ms = std::getenv("VELQ_PROBE_AT_MS");
  if (at_ms && *at_ms) {
    if (!p.WaitForWindow(NowUs() + 10'000'000)) return p.End(), std::puts("memory none"), 1;
    usleep(static_cast<useconds_t>(std::atoi(at_ms)) * 1000);
  } else {
    if (!p.WaitForText(NowUs() + 10'000'000)) return p.End(), std::puts("memory none"), 1;
    usleep(2'000'000);
  }
  const long rss = RollupKiB(p.child, "Rss:"), anonymous = RollupKiB(p.child, "Anonymous:");
  // What only this process holds (its own writes; the X server's shared
  // picture is Shared_Dirty) apart from the pages of files, which other
  // processes using the same libraries and fonts would share.
  const long private_dirty = RollupKiB(p.child, "Private_Dirty:"), shared_dirty = RollupKiB(p.child, "Shared_Dirty:");
  const long private_clean = RollupKiB(p.child, "Private_Clean:"), shared_clean = RollupKiB(p.child, "Shared_Clean:");
  const auto by_mapping = ResidentByMapping(p.child);
  if (const char* copy = std::getenv("VELQ_PROBE_SMAPS"); copy && *copy)
    std::ofstream(copy) << std::ifstream("/proc/" + std::to_string(p.child) + "/smaps").rdbuf();
  p.End();
  int libraries = 0;
  for (const auto& [kib, name] : by_mapping) libraries += name.find(".so") != std::string::npos;
  std::printf("rss_kib %ld\nanonymous_kib %ld\nlibraries_mapped %d\n", rss, anonymous, libraries);
  std::printf("private_dirty_kib %ld\nshared_dirty_kib %ld\nprivate_clean_kib %ld\nshared_clean_kib %ld\n",
              private_dirty, shared_dirty, private_clean, shared_clean);
  for (const auto& [kib, name] : by_mapping) std::printf("rss_of %ld %s\n", kib, name.c_str());
  return 0;
}

int FirstSound(Probe& p, const char* file, char** argv) {
  p.Spawn(argv);
  if (!p.WaitForText(NowUs() + 10'000'000)) return p.End(), std::puts("first_sound none"), 1;
  p.Settle(500);
  const int64_t clicked_us = NowUs();
  p.Click();
  int64_t heard_us = 0;
  std::ifstream recording;
  std::vector<char> chunk(1 << 16);
  while (!heard_us && NowUs() - clicked_us < 3'000'000) {
    if (!recording.is_open()) recording.open(file, std::ios::binary);
    if (recording.is_open()) {
      recording.clear();
      while (recording.read(chunk.data(), chunk.size()), recording.gcount() > 0)
        if (std::any_of(chunk.begin(), chunk.begin() + recording.gcount(), [](char c) { return c != 0; })) {
          heard_us = NowUs();
          break;
        }
    }
    if (!heard_us) usleep(500);
  }
  p.End();
  if (!heard_us) return std::puts("first_sound none"), 1;
  std::printf("first_sound_ms %.1f\n", (heard_us - clicked_us) / 1000.0);
  return 0;
}

// The bare client of `floor`: one poll() wake and one put of a cell a step,
// nothing else.
[[noreturn]] void BareCursor(int step_ms) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) _exit(1);
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, 0, 0);
  XMapWindow(d, w);
  XSync(d, False);
  static uint32_t cell[17 * 17];
  XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0, reinterpret_cast<char*>(cell), 17,
                               17, 32, 17 * 4);
  XGCValues values{};
  values.graphics_exposures = False;
  const GC gc = XCreateGC(d, w, GCGraphicsExposures, &values);
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0;; ++i) {
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, step_ms);
    std::fill(std::begin(cell), std::end(cell), colours[i % 3]);
    XPutImage(d, w, gc, image, 0, 0, 40, 40, 17, 17);
    XFlush(d);
  }
}

int Floor(double seconds, int step_ms) {
  const pid_t child = fork();
  if (child == 0) BareCursor(step_ms);
  usleep(1'000'000);
  const int64_t cpu0 = CpuNs(child), t0 = NowUs();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const int64_t cpu1 = CpuNs(child), t1 = NowUs();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::printf("floor_core_pct %.4f\n", (cpu1 - cpu0) / 1e3 / (t1 - t0) * 100.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc < 3) {
    std::fputs(
        "usage: window_probe launch|memory|fade MS|idle S|idle_after ACTIONS S|click N|sound FILE PROGRAM [ARGS...] |"
        " floor S STEP_MS\n",
        stderr);
    return 2;
  }
  Probe p;
  if (!p.Open()) return std::fputs("window_probe: no display with the damage extension\n", stderr), 2;
  const std::string mode = argv[1];
  if (mode == "launch") return Launch(p, argv + 2);
  if (mode == "memory") return Memory(p, argv + 2);
  if (argc < 4) return 2;
  if (mode == "fade") return Fade(p, std::atoi(argv[2]), argv + 3);
  if (mode == "idle") return Idle(p, std::atof(argv[2]), argv + 3);
  if (mode == "click") return Click(p, std::atoi(argv[2]), argv + 3);
  if (mode == "sound") return FirstSound(p, argv[2], argv + 3);
  if (mode == "idle_after" && argc >= 5) return Idle(p, std::atof(argv[3]), argv + 4, argv[2]);
  if (mode == "floor") return Floor(std::atof(argv[2]), std::atoi(argv[3]));
  return 2;
}
