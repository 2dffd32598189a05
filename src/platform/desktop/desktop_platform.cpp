// The desktop backend's message queue, clock and timers.
#include "platform/desktop/desktop_platform.h"

#include <gtk/gtk.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace velq {

std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer& glyphs) {
  // The X class and name of the window come from the program name.
  g_set_prgname("Velquorin");
  // The picture is drawn with cairo alone. Left on, GDK probes OpenGL at
  // start-up, which loads the GL driver (tens of MiB resident, LLVM with
  // the software one) for nothing. A user's own GDK_GL setting wins.
  g_setenv("GDK_GL", "disable", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("velquorin: cannot open the display\n", stderr);
    return nullptr;
  }
  return std::make_unique<DesktopPlatform>(glyphs);
}

DesktopPlatform::DesktopPlatform(GlyphRenderer& glyphs) : glyphs_(glyphs), start_us_(g_get_monotonic_time()) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  ConvertToSurface({0, 0, kScreenWidth, kScreenHeight});
  BuildWindow();
}

DesktopPlatform::~DesktopPlatform() {
  for (auto& [id, slot] : timers_) g_source_remove(slot->source);
  timers_.clear();
  if (window_) gtk_widget_destroy(window_);
  // Let the toolkit finish the destruction before the surface goes; a
  // bound, in case some source stays ready.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  cairo_surface_destroy(surface_);
}

// --- message queue ------------------------------------------------------------

bool DesktopPlatform::TakeMessage(Message* out) {
  g_main_context_iteration(nullptr, FALSE);
  return queue_.Take(out);
}

bool DesktopPlatform::PeekMessage(Message* out) {
  if (queue_.Empty()) g_main_context_iteration(nullptr, FALSE);
  return queue_.Peek(out);
}

int DesktopPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  // Input the X server has delivered but GTK has not yet handed over is
  // pending too: translate it first, so a click made before a wait began
  // is discarded with the rest. Bounded, in case a source keeps itself due.
  for (int i = 0; i < 64 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  return queue_.Remove(kinds, limit);
}

namespace {

gboolean RaiseFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

// The clock counts from the start of the program, so deadlines compare as
// plain numbers (as the headless clock does); the largest one means "no
// deadline": only a message ends the wait.
void DesktopPlatform::RunUntil(uint32_t deadline_ms, bool until_message) {
  if (deadline_ms == UINT32_MAX && until_message) {
    while (queue_.Empty()) g_main_context_iteration(nullptr, TRUE);
    return;
  }
  while (!(until_message && !queue_.Empty())) {
    const uint32_t now_ms = NowMs();
    if (now_ms >= deadline_ms) return;
    // One timeout source for the rest of the wait; the iteration sleeps in
    // poll() until it fires or an event arrives.
    bool fired = false;
    GSource* timeout = g_timeout_source_new(deadline_ms - now_ms);
    g_source_set_callback(timeout, RaiseFlag, &fired, nullptr);
    g_source_attach(timeout, nullptr);
    while (!fired && !(until_message && !queue_.Empty())) g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
}

void DesktopPlatform::WaitMessage(uint32_t deadline_ms) {
  g_main_context_iteration(nullptr, FALSE);
  RunUntil(deadline_ms, true);
}

// --- clock ------------------------------------------------------------------------

uint32_t DesktopPlatform::NowMs() {
  return static_cast<uint32_t>((g_get_monotonic_time() - start_us_) / 1000);
}

void DesktopPlatform::SleepMs(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  RunUntil(NowMs() + ms, false);
}

int DesktopPlatform::OnTimerSource(void* data) {
  auto* slot = static_cast<TimerSlot*>(data);
  slot->owner->OnTimerTick(slot->id);
  return G_SOURCE_CONTINUE;
}

void DesktopPlatform::StartTimer(uint32_t id, uint32_t period_ms) {
  StopTimer(id);
  auto slot = std::make_unique<TimerSlot>();
  slot->owner = this;
  slot->id = id;
  slot->source = g_timeout_add(std::max<uint32_t>(period_ms, 1), OnTimerSource, slot.get());
  timers_[id] = std::move(slot);
}

void DesktopPlatform::StopTimer(uint32_t id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) {
    g_source_remove(it->second->source);
    timers_.erase(it);
  }
  queue_.DropTimerTicks(id);
}

// At most one tick of a timer waits in the queue: a slow reader sees one
// tick, not a burst of stale ones.
void DesktopPlatform::OnTimerTick(uint32_t id) {
  queue_.PushTimerTick(id);
}

}  // namespace velq
