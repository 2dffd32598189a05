// desktop_driver: drives the desktop backend directly, for the window
// tests. It opens the window with a test pattern and prints every message
// it takes, one line each, on standard output:
//   ready | <kind> <x> <y> <param> | control <name> | hold skip 1|0 | fullscreen on|off
//   | answer yes|no | exit
// It plays a little window procedure of its own: a left release paints a
// 16x16 black square at the pointer, 40002/40003 switch full screen, the
// menu bar follows the top-20-rows rule in full screen, 40001 and the close
// box ask "終了しますか？" and end on Yes, 40005 shows an OK box.
//
// desktop_driver --scale N opens the same window at N times the picture's
// size.
//
// desktop_driver --selftest checks the queue, clock and timers without
// showing the window, prints "selftest ok" and exits 0 (1 on a failure).
//
// desktop_driver --close XID asks the X window XID to close, the way a
// window manager's close box does (WM_DELETE_WINDOW); the tests need it
// because xdotool can only destroy a window outright.
//
// desktop_driver --menus sets a menu bar of the game's shape and prints how
// each item is drawn, one line each: "<popup>/<item> radio|check" or
// "<command> command".
//
// desktop_driver --icon FILE writes the window icon as a PNG file.
//
// desktop_driver --cursor FILE writes the pointer's current cursor picture
// (whatever window it is over) as a PNG file and prints its size and hot
// spot: "<width>x<height> <hot x>,<hot y>".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/desktop/app_icon.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/fonts.h"

namespace {

using velq::Message;
using velq::MessageKind;

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::kMouseMove:
      return "move";
    case MessageKind::kLButtonDown:
      return "ldown";
    case MessageKind::kLButtonUp:
      return "lup";
    case MessageKind::kRButtonDown:
      return "rdown";
    case MessageKind::kRButtonUp:
      return "rup";
    case MessageKind::kChar:
      return "char";
    case MessageKind::kTimer:
      return "timer";
    case MessageKind::kCommand:
      return "command";
    case MessageKind::kClose:
      return "close";
    case MessageKind::kCdNotify:
      return "cd";
    case MessageKind::kPaint:
      return "paint";
    case MessageKind::kControl:
      return "control";
    case MessageKind::kHold:
      return "hold";
  }
  return "?";
}

const char* ControlName(uint32_t control) {
  static constexpr const char* kNames[] = {
      "escape",    "up",          "down",        "left", "right",      "pageup",     "pagedown", "wheelup",
      "wheeldown", "middleclick", "autoforward", "hide", "fullscreen", "screenshot", "quit",     "help"};
  return control < std::size(kNames) ? kNames[control] : "?";
}

void Fill(velq::WindowPicture& picture, int left, int top, int right, int bottom, uint32_t rgb) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      uint8_t* p = picture.PixelAt(x, y);
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  }
}

// Four quadrants inside a one-pixel magenta frame: the frame shows that
// exactly 640x480 pixels reach the screen. In the red quadrant, columns
// 200 to 299 of rows 40 to 79 alternate black and white, one pixel each:
// the sharpness of a scaled picture shows there.
void DrawPattern(velq::Platform& platform) {
  velq::WindowPicture& picture = platform.Picture();
  Fill(picture, 0, 0, 320, 240, 0xFF0000);
  Fill(picture, 320, 0, 640, 240, 0x00FF00);
  Fill(picture, 0, 240, 320, 480, 0x0000FF);
  Fill(picture, 320, 240, 640, 480, 0xFFFFFF);
  Fill(picture, 0, 0, 640, 1, 0xFF00FF);
  Fill(picture, 0, 479, 640, 480, 0xFF00FF);
  Fill(picture, 0, 0, 1, 480, 0xFF00FF);
  Fill(picture, 639, 0, 640, 480, 0xFF00FF);
  for (int x = 200; x < 300; ++x) Fill(picture, x, 40, x + 1, 80, x % 2 ? 0xFFFFFF : 0x000000);
  platform.Present({0, 0, velq::kScreenWidth, velq::kScreenHeight});
}

velq::Platform::MenuBar TestMenu() {
  using velq::Sjis;
  using Popup = velq::Platform::MenuBar::Popup;
  velq::Platform::MenuBar bar;
  bar.entries.push_back(Popup{Sjis("終了"), 40001, {}});
  bar.entries.push_back(
      Popup{Sjis("画面"), 0, {{40002, Sjis("フルスクリーン"), false}, {40003, Sjis("ウィンドウ"), true}}});
  bar.entries.push_back(Popup{Sjis("フォント"), 0, {{40004, Sjis("デフォルト"), true}}});
  bar.entries.push_back(Popup{Sjis("バージョン情報"), 40005, {}});
  return bar;
}

// The game's menu bar, in its order: the test menu's entries with the
// game's others before the version entry.
velq::Platform::MenuBar GameShapedMenu() {
  using velq::Sjis;
  using Popup = velq::Platform::MenuBar::Popup;
  velq::Platform::MenuBar bar = TestMenu();
  bar.entries.pop_back();
  bar.entries.push_back(Popup{Sjis("選択肢まで進む"), 40006, {}});
  bar.entries.push_back(
      Popup{Sjis("表示形式"), 0, {{40008, Sjis("デフォルト"), true}, {40007, Sjis("一ページごと"), false}}});
  bar.entries.push_back(Popup{
      Sjis("文字速度"), 0, {{40014, Sjis("低速"), false}, {40015, Sjis("普通"), true}, {40016, Sjis("高速"), false}}});
  bar.entries.push_back(Popup{Sjis("ＷＡＶＥ"), 0, {{40017, Sjis("オン"), true}, {40018, Sjis("オフ"), false}}});
  bar.entries.push_back(Popup{Sjis("バージョン情報"), 40005, {}});
  return bar;
}

GtkWidget* FindMenuBar(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = FindMenuBar(static_cast<GtkWidget*>(c->data));
  g_list_free(children);
  return found;
}

int PrintMenus(velq::Platform& platform) {
  platform.SetMenuBar(GameShapedMenu());
  platform.InsertMenuItem(40004, {0, "IPAGothic", false});
  GtkWidget* bar = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* t = toplevels; t && !bar; t = t->next) bar = FindMenuBar(static_cast<GtkWidget*>(t->data));
  g_list_free(toplevels);
  if (!bar) return 1;
  GList* heads = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* h = heads; h; h = h->next) {
    GtkMenuItem* head = GTK_MENU_ITEM(h->data);
    const char* head_label = gtk_menu_item_get_label(head);
    GtkWidget* popup = gtk_menu_item_get_submenu(head);
    if (!popup) {
      std::printf("%s command\n", head_label);
      continue;
    }
    GList* items = gtk_container_get_children(GTK_CONTAINER(popup));
    for (GList* i = items; i; i = i->next) {
      GtkWidget* item = static_cast<GtkWidget*>(i->data);
      const bool radio =
          GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_draw_as_radio(GTK_CHECK_MENU_ITEM(item));
      std::printf("%s/%s %s\n", head_label, gtk_menu_item_get_label(GTK_MENU_ITEM(item)), radio ? "radio" : "check");
    }
    g_list_free(items);
  }
  g_list_free(heads);
  return 0;
}

bool full_screen = false;

// Returns false when the driver should end.
bool Handle(velq::Platform& platform, const Message& m) {
  if (m.kind == MessageKind::kControl)
    std::printf("control %s\n", ControlName(m.param));
  else if (m.kind == MessageKind::kHold)
    std::printf("hold %s %d\n", m.param == static_cast<uint32_t>(velq::HeldControl::kSkip) ? "skip" : "?", m.x);
  else
    std::printf("%s %d %d %u\n", KindName(m.kind), m.x, m.y, m.param);
  const bool close = m.kind == MessageKind::kClose || (m.kind == MessageKind::kCommand && m.param == 40001);
  if (close) {
    const bool yes = platform.MessageBoxYesNo(velq::Sjis("終了確認"), velq::Sjis("終了しますか？"));
    std::printf("answer %s\n", yes ? "yes" : "no");
    return !yes;
  }
  if (m.kind == MessageKind::kLButtonUp) {
    Fill(platform.Picture(), m.x, m.y, std::min(m.x + 16, 640), std::min(m.y + 16, 480), 0x000000);
    platform.Present({m.x, m.y, m.x + 16, m.y + 16});
  } else if (m.kind == MessageKind::kCommand && (m.param == 40002 || m.param == 40003)) {
    full_screen = m.param == 40002;
    platform.SetFullScreen(full_screen);
    platform.SetMenuVisible(!full_screen);
    platform.SetMenuChecked(40002, full_screen);
    platform.SetMenuChecked(40003, !full_screen);
    std::printf("fullscreen %s\n", full_screen ? "on" : "off");
  } else if (m.kind == MessageKind::kCommand && m.param == 40005) {
    platform.MessageBoxOk(velq::Sjis("バージョン情報"), velq::Sjis("テスト\nドライバ"));
  } else if (m.kind == MessageKind::kMouseMove && full_screen) {
    platform.SetMenuVisible(m.y < 20);
  }
  return true;
}

int RunWindow(velq::Platform& platform) {
  platform.SetTitle(velq::Sjis("テスト窓"));
  platform.SetMenuBar(TestMenu());
  platform.InsertMenuItem(40004, {0, "IPAGothic", false});
  DrawPattern(platform);
  platform.ShowMainWindow();
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    platform.WaitMessage(platform.NowMs() + 1000);
    Message m;
    while (platform.TakeMessage(&m)) {
      const bool go_on = Handle(platform, m);
      std::fflush(stdout);
      if (!go_on) {
        std::puts("exit");
        return 0;
      }
    }
  }
}

// --- self test --------------------------------------------------------------------

int failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what);
    ++failures;
  }
}

int PendingTimers(velq::Platform& platform, uint32_t id) {
  int count = 0;
  Message m;
  while (platform.TakeMessage(&m)) count += m.kind == MessageKind::kTimer && m.param == id;
  return count;
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

int RunSelfTest(velq::Platform& platform) {
  // Where no session bus runs, none is started for us: the D-Bus library
  // would fork a helper to start one from the sound card's opening thread,
  // and a child forked beside a busy main thread can hang on a lock (and
  // the exit, which waits for the opening, with it).
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && !g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS)) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    Check(bus != nullptr, "a session bus address is known, so none is autolaunched");
  }
  Message m;
  while (platform.TakeMessage(&m)) {
  }
  // A wait with nothing to deliver lasts until its deadline and costs
  // next to no processor time.
  uint32_t start = platform.NowMs();
  const double cpu_before = CpuMs();
  platform.WaitMessage(start + 300);
  uint32_t waited = platform.NowMs() - start;
  const double cpu_ms = CpuMs() - cpu_before;
  Check(waited >= 300 && waited < 5000, "WaitMessage lasts until its deadline");
  std::printf("idle wait: %u ms, cpu %.2f ms\n", waited, cpu_ms);

  // A posted message ends a wait at once; a passed deadline does not block.
  platform.PostMessage({MessageKind::kCommand, 0, 0, 9});
  start = platform.NowMs();
  platform.WaitMessage(start + 60000);
  Check(platform.NowMs() - start < 1000, "WaitMessage returns when a message is pending");
  Check(platform.TakeMessage(&m) && m.kind == MessageKind::kCommand && m.param == 9, "posted message taken");
  start = platform.NowMs();
  platform.WaitMessage(start > 5 ? start - 5 : 0);
  Check(platform.NowMs() - start < 1000, "WaitMessage with a passed deadline returns");
  // The largest deadline waits for a message however long it takes: a
  // timer's tick ends it, and the wait itself uses no processor time.
  platform.StartTimer(3, 400);
  start = platform.NowMs();
  const double cpu_before_forever = CpuMs();
  platform.WaitMessage(UINT32_MAX);
  const uint32_t forever_ms = platform.NowMs() - start;
  Check(forever_ms >= 350 && forever_ms < 5000, "a wait without deadline lasts until a message");
  Check(platform.TakeMessage(&m) && m.kind == MessageKind::kTimer && m.param == 3, "the tick ended it");
  std::printf("wait without deadline: %u ms, cpu %.2f ms\n", forever_ms, CpuMs() - cpu_before_forever);
  platform.StopTimer(3);

  // A timer said to have no work wakes nobody: a wait with a deadline
  // lasts to it, and the ticks due meanwhile come with that wake. Told it
  // has work again, its tick ends a wait once more; the setting outlasts a
  // stop and a start.
  platform.StartTimer(4, 50);
  platform.SetTimerWakes(4, false);
  platform.StopTimer(4);
  platform.StartTimer(4, 50);
  start = platform.NowMs();
  platform.WaitMessage(start + 400);
  const uint32_t quiet_ms = platform.NowMs() - start;
  Check(quiet_ms >= 400 && quiet_ms < 5000, "a quiet timer's tick ends no wait");
  Check(PendingTimers(platform, 4) == 1, "its ticks come with the next wake, coalesced");
  platform.SetTimerWakes(4, true);
  start = platform.NowMs();
  platform.WaitMessage(start + 2000);
  Check(platform.NowMs() - start < 1000, "a timer with work ends the wait again");
  Check(PendingTimers(platform, 4) == 1, "with its tick");
  platform.StopTimer(4);

  // A timer read as it ticks keeps its period: ten ticks of 50 ms take at
  // least half a second (none comes early or twice), and none is lost on
  // the way (the wait would then last past a second).
  platform.StartTimer(5, 50);
  start = platform.NowMs();
  int ticks = 0;
  while (ticks < 10 && platform.NowMs() - start < 5000) {
    platform.WaitMessage(UINT32_MAX);
    while (platform.TakeMessage(&m)) ticks += m.kind == MessageKind::kTimer && m.param == 5;
  }
  const uint32_t ten_ticks_ms = platform.NowMs() - start;
  platform.StopTimer(5);
  Check(ticks == 10 && ten_ticks_ms >= 495 && ten_ticks_ms < 5000, "a timer ticks at its period");
  std::printf("ten ticks of 50 ms: %u ms\n", ten_ticks_ms);

  // SleepMs sleeps its time; the ticks of a timer nobody reads coalesce
  // into one pending message.
  platform.StartTimer(7, 10);
  start = platform.NowMs();
  platform.SleepMs(200);
  Check(platform.NowMs() - start >= 200, "SleepMs sleeps its time");
  // A tick that comes due while the queue is being emptied is a new one,
  // so a count slowed past the period (a loaded machine) may see a second.
  const uint32_t count_start = platform.NowMs();
  const int pending = PendingTimers(platform, 7);
  const bool count_was_slow = platform.NowMs() - count_start >= 10;
  Check(pending == 1 || (count_was_slow && pending == 2), "ticks coalesce into one pending message");
  platform.SleepMs(50);
  platform.StopTimer(7);
  Check(PendingTimers(platform, 7) == 0, "StopTimer removes the pending tick");
  platform.SleepMs(50);
  Check(PendingTimers(platform, 7) == 0, "a stopped timer stays quiet");

  // Two timers side by side; stopping one leaves the other.
  platform.StartTimer(1, 20);
  platform.StartTimer(2, 20);
  platform.SleepMs(60);
  platform.StopTimer(2);
  int ones = 0, twos = 0;
  while (platform.TakeMessage(&m)) {
    ones += m.kind == MessageKind::kTimer && m.param == 1;
    twos += m.kind == MessageKind::kTimer && m.param == 2;
  }
  Check(ones == 1 && twos == 0, "StopTimer removes only its own ticks");
  platform.StopTimer(1);

  // RemoveMessages honours kinds and the limit, keeping the order of the rest.
  for (uint32_t i = 0; i < 3; ++i) platform.PostMessage({MessageKind::kChar, 0, 0, i});
  platform.PostMessage({MessageKind::kMouseMove, 5, 6, 0});
  Check(platform.RemoveMessages({MessageKind::kChar}, 2) == 2, "RemoveMessages limit");
  Check(platform.PeekMessage(&m) && m.kind == MessageKind::kChar && m.param == 2, "PeekMessage sees the oldest");
  Check(platform.RemoveMessages({MessageKind::kChar, MessageKind::kMouseMove}) == 2, "RemoveMessages kinds");
  Check(!platform.PeekMessage(&m), "queue empty");

  // The wheel's smooth deltas add up to whole steps; turning back starts
  // afresh; a burst is bounded; a delta that is no number is none.
  struct WheelCase {
    std::vector<double> deltas;
    std::vector<int> steps;
    const char* what;
  };
  const WheelCase wheel_cases[] = {
      {{1, 1, -1}, {1, 1, -1}, "whole notches"},
      {{0.25, 0.25, 0.25, 0.25, 0.5, 0.5}, {0, 0, 0, 1, 0, 1}, "smooth deltas add up"},
      {{0.9, -0.2, 0.9}, {0, 0, 0}, "turning back forgets the part step"},
      {{-2.5, -0.5}, {-2, -1}, "up is negative, several steps at once"},
      {{1e9, 0.5}, {velq::WheelSteps::kMaxAtOnce, 0}, "a burst is bounded"},
      {{std::nan(""), 1}, {0, 1}, "no number is no step"},
  };
  for (const WheelCase& c : wheel_cases) {
    velq::WheelSteps wheel;
    std::vector<int> got;
    for (double d : c.deltas) got.push_back(wheel.Add(d));
    Check(got == c.steps, c.what);
  }

  // However a change reached the window (drawn on the picture, or copied
  // from a picture of its layout over all of it or a part, with its pages
  // given back or not), the picture handed out holds what is shown.
  {
    auto pattern = [](int salt) {
      std::vector<uint8_t> p(static_cast<size_t>(velq::kScreenStride) * velq::kScreenHeight);
      for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + i / velq::kScreenStride + salt);
      return p;
    };
    const std::vector<uint8_t> first = pattern(1), second = pattern(2);
    const velq::PixelRect part{101, 50, 333, 203};
    std::vector<uint8_t> expected = first;
    auto copy_part = [&](const std::vector<uint8_t>& from) {
      for (int y = part.top; y < part.bottom; ++y) {
        const size_t at = static_cast<size_t>(velq::kScreenHeight - 1 - y) * velq::kScreenStride + part.left * 3;
        std::copy_n(&from[at], part.Width() * 3, &expected[at]);
      }
    };
    platform.PresentCopy(first.data(), velq::kScreenRect);
    platform.PresentCopy(second.data(), part);
    copy_part(second);
    Check(platform.Picture().pixels == expected, "a part copied after a whole copy is in the picture");
    platform.PresentCopy(first.data(), part);
    copy_part(first);
    Check(platform.Picture().pixels == expected, "a part copied while the picture is drawn on is in it");
    platform.Picture().pixels[5] ^= 0xFF;
    platform.Present(velq::kScreenRect);
    expected[5] ^= 0xFF;
    Check(platform.Picture().pixels == expected, "what is drawn on the picture stays");
    platform.PresentCopy(second.data(), velq::kScreenRect);
    platform.Present(velq::kScreenRect);
    Check(platform.Picture().pixels == second, "a whole copy replaces what was drawn");
  }

  // Menu operations on unknown ids are harmless.
  platform.SetMenuBar(TestMenu());
  platform.SetMenuChecked(12345, true);
  platform.InsertMenuItem(12345, {1, "x", false});
  platform.InsertMenuItem(40004, {1, velq::Sjis("ＭＳ ゴシック"), false});
  platform.SetMenuBar(velq::Platform::MenuBar{});
  int x = 0, y = 0;
  Check(!platform.PointerPosition(&x, &y), "no pointer position while the window is hidden");

  if (failures == 0) std::puts("selftest ok");
  return failures == 0 ? 0 : 1;
}

// A renderer that draws nothing: the driver shows no text.
class NoGlyphs : public velq::GlyphRenderer {
 public:
  void DrawCell(const velq::GlyphRequest&, const char[2], int, const velq::GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return {}; }
  bool Usable() override { return false; }
};

int SendClose(const char* xid_text) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  const Window window = std::strtoul(xid_text, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}

int SaveCursor(const char* file) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return 1;
  const int w = image->width, h = image->height;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // Premultiplied ARGB in longs; our test cursors are opaque or clear.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long argb = image->pixels[y * w + x];
      guchar* p = pixels + y * stride + x * 4;
      p[0] = (argb >> 16) & 0xFF, p[1] = (argb >> 8) & 0xFF, p[2] = argb & 0xFF, p[3] = (argb >> 24) & 0xFF;
    }
  const bool saved = gdk_pixbuf_save(pixbuf, file, "png", nullptr, nullptr);
  std::printf("%dx%d %d,%d\n", w, h, image->xhot, image->yhot);
  g_object_unref(pixbuf);
  XFree(image);
  XCloseDisplay(display);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 2 && std::strcmp(argv[1], "--close") == 0) return SendClose(argv[2]);
  if (argc > 2 && std::strcmp(argv[1], "--cursor") == 0) return SaveCursor(argv[2]);
  NoGlyphs glyphs;
  const bool scaled = argc > 2 && std::strcmp(argv[1], "--scale") == 0;
  auto platform = velq::CreateDesktopPlatform(glyphs, scaled ? std::atoi(argv[2]) : 0);
  if (!platform) {
    std::puts("no display");
    return 3;
  }
  if (argc > 2 && std::strcmp(argv[1], "--icon") == 0) {
    GdkPixbuf* icon = velq::LoadAppIcon();
    const bool saved = icon && gdk_pixbuf_save(icon, argv[2], "png", nullptr, nullptr);
    if (icon) g_object_unref(icon);
    return saved ? 0 : 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--selftest") == 0) return RunSelfTest(*platform);
  if (argc > 1 && std::strcmp(argv[1], "--menus") == 0) return PrintMenus(*platform);
  return RunWindow(*platform);
}
