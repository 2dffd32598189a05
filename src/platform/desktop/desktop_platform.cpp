// The desktop backend put together from its parts, and its waits.
#include "platform/desktop/desktop_platform.h"

#include <gtk/gtk.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>

#include "platform/end_signals.h"
#include "platform/video/movie_decoder.h"

namespace velq {

namespace {

// With no session bus to be found (no address given, none at the runtime
// folder's usual place), the D-Bus library's answer is to fork a helper
// that starts one. The sound card opens on a thread of its own, and SDL
// asks for the session bus there: a fork from that thread, while the main
// thread builds the window, can leave the child stuck on a lock held at
// the moment of the fork, and the opening (and the exit, which waits for
// it) with it. A game needs no bus of its own, so where none runs, the
// address given is one that refuses at once. Called before any thread
// starts, since it changes the environment.
void KeepFromStartingSessionBus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR")) {
    gchar* bus = g_build_filename(runtime, "bus", nullptr);
    const bool found = g_file_test(bus, G_FILE_TEST_EXISTS);
    g_free(bus);
    if (found) return;
  }
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", TRUE);
}

}  // namespace

void ShareOneHeap() {
  if (!g_getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 1);
}

std::unique_ptr<DesktopPlatform> CreateDesktopPlatform(GlyphRenderer& glyphs, int start_scale) {
  // The X class and name of the window come from the program name.
  g_set_prgname("Velquorin");
  // The picture is drawn with cairo alone. Left on, GDK probes OpenGL at
  // start-up, which loads the GL driver (tens of MiB resident, LLVM with
  // the software one) for nothing. A user's own GDK_GL setting wins.
  g_setenv("GDK_GL", "disable", FALSE);
  KeepFromStartingSessionBus();
  ShareOneHeap();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("velquorin: cannot open the display\n", stderr);
    return nullptr;
  }
  return std::make_unique<DesktopPlatform>(glyphs, start_scale);
}

DesktopPlatform::DesktopPlatform(GlyphRenderer& glyphs, int start_scale)
    : glyphs_(glyphs), window_(menu_bar_, loop_, start_scale) {
  loop_.AddWork(sound_);
  menu_bar_.SetOwnItems([this](GtkWidget* bar) { clipboard_.AppendToggle(bar); });
  loop_.AddWork(gamepad_);
}

DesktopPlatform::~DesktopPlatform() {
  presenter_.ReleaseWindow();
  cursor_.Clear();
  frames_.Stop();
  dialogs_.StopWatching();
  window_.Close();
}

// --- message queue ------------------------------------------------------------

bool DesktopPlatform::TakeMessage(Message* out) {
  StopRunOnEndSignal();
  loop_.Pump();
  return loop_.Queue().Take(out);
}

bool DesktopPlatform::PeekMessage(Message* out) {
  StopRunOnEndSignal();
  loop_.Pump();
  return loop_.Queue().Peek(out);
}

int DesktopPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  // Input the X server has delivered but GTK has not yet handed over is
  // pending too: translate it first, so a click made before a wait began
  // is discarded with the rest.
  loop_.CatchUp();
  return loop_.Queue().Remove(kinds, limit);
}

void DesktopPlatform::RunUntil(uint32_t deadline_ms, bool until_message, bool until_frame) {
  constexpr int64_t kNever = DesktopLoop::kNever;
  const int64_t deadline_us = loop_.DeadlineUs(deadline_ms);
  loop_.PushDueTicks(g_get_monotonic_time());
  while (!(until_message && !loop_.Queue().Empty()) && !(until_frame && frames_.Ready())) {
    if (g_get_monotonic_time() >= deadline_us || EndSignalPending()) return;
    // The engine learns that frames it handed over are no longer shown.
    if (until_message && presenter_.TakeAheadEnded()) return;
    const int64_t wake_us =
        std::min({deadline_us, loop_.NextTimedWorkUs(), until_frame ? frames_.FallbackUs() : kNever});
    if (!loop_.Quiet() || !loop_.SleepQuietly(wake_us)) loop_.Pass(wake_us);
  }
}

void DesktopPlatform::WaitMessage(uint32_t deadline_ms) {
  // Even when the wait ends at once, what the X server has sent meanwhile
  // is translated, as a non-blocking look would.
  StopRunOnEndSignal();
  loop_.Pump();
  RunUntil(deadline_ms, true);
  StopRunOnEndSignal();
}

bool DesktopPlatform::WaitFrame(uint32_t deadline_ms) {
  StopRunOnEndSignal();
  frames_.Watch();
  loop_.Pump();
  if (loop_.Queue().Empty()) RunUntil(deadline_ms, true, true);
  StopRunOnEndSignal();
  return frames_.Ready();
}

void DesktopPlatform::SleepMs(uint32_t ms) {
  StopRunOnEndSignal();
  if (ms == 0) {
    sched_yield();
    return;
  }
  RunUntil(NowMs() + ms, false);
  StopRunOnEndSignal();
}

// --- the picture ------------------------------------------------------------------

void DesktopPlatform::Present(const PixelRect& area) {
  frames_.Presented();
  presenter_.Present(area);
}

void DesktopPlatform::PresentCopy(const uint8_t* pixels, const PixelRect& area) {
  frames_.Presented();
  presenter_.PresentCopy(pixels, area);
}

bool DesktopPlatform::SetFullScreen(bool on) {
  loop_.Touch();
  if (on == window_.FullScreen()) return true;
  presenter_.SetOverlaid(on);
  window_.SetFullScreen(on);
  return true;
}

MovieOpenResult DesktopPlatform::OpenMovie(const std::string& path) {
  return OpenMovieFile(path, &Audio());
}

}  // namespace velq
