// The desktop backend's message queue, clock and timers.
#include "platform/desktop/desktop_platform.h"

#include <SDL.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/settings.h"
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

std::unique_ptr<Platform> CreateDesktopPlatform(GlyphRenderer& glyphs, int start_scale) {
  // The X class and name of the window come from the program name.
  g_set_prgname("Velquorin");
  // The picture is drawn with cairo alone. Left on, GDK probes OpenGL at
  // start-up, which loads the GL driver (tens of MiB resident, LLVM with
  // the software one) for nothing. A user's own GDK_GL setting wins.
  g_setenv("GDK_GL", "disable", FALSE);
  KeepFromStartingSessionBus();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("velquorin: cannot open the display\n", stderr);
    return nullptr;
  }
  return std::make_unique<DesktopPlatform>(glyphs, start_scale);
}

DesktopPlatform::DesktopPlatform(GlyphRenderer& glyphs, int start_scale)
    : glyphs_(glyphs), start_us_(g_get_monotonic_time()), start_scale_(start_scale) {
  // Finding and opening the sound card takes about a tenth of a second;
  // it goes on beside the window's building and is waited for at the
  // first use of the sound (AudioDevice). The device thread only wakes the
  // main context; the report is taken here.
  audio_opening_ = std::async(
      std::launch::async, [soundfont = FindSoundFont(ReadRegistryString("Software\\Velquorin", "SoundFont"))] {
        auto audio = std::make_unique<SdlAudio>(soundfont, [] { g_main_context_wakeup(nullptr); });
        // What SDL keeps for this thread (its error text) goes with it.
        SDL_TLSCleanup();
        return audio;
      });
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  ConvertToSurface({0, 0, kScreenWidth, kScreenHeight});
  BuildWindow();
  WatchEndSignals();
}

DesktopPlatform::~DesktopPlatform() {
  DropFramesAhead();
  DropPutImage();
  ClearCursor();
  if (frame_tick_id_) gtk_widget_remove_tick_callback(area_, frame_tick_id_);
  if (end_signal_source_) g_source_remove(end_signal_source_);
  RememberGeometry();
  if (window_) gtk_widget_destroy(window_);
  // Let the toolkit finish the destruction before the surface goes; a
  // bound, in case some source stays ready.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  DropSharpPicture();
  cairo_surface_destroy(surface_);
}

// A signal may reach any of GLib's threads, so the main thread learns of
// it from the pipe, which is among the descriptors every pass polls. A box
// open at that moment is closed without an answer; the next queue or clock
// call then ends the run.
void DesktopPlatform::WatchEndSignals() {
  if (EndSignalFd() < 0) return;
  end_signal_source_ = g_unix_fd_add(
      EndSignalFd(), G_IO_IN,
      [](int, GIOCondition, void*) -> gboolean {
        DrainEndSignalFd();
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
          if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

// --- message queue ------------------------------------------------------------

bool DesktopPlatform::TakeMessage(Message* out) {
  StopRunOnEndSignal();
  if (!Quiet()) Pass(0);
  return queue_.Take(out);
}

bool DesktopPlatform::PeekMessage(Message* out) {
  StopRunOnEndSignal();
  if (!Quiet()) Pass(0);
  return queue_.Peek(out);
}

int DesktopPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  // Input the X server has delivered but GTK has not yet handed over is
  // pending too: translate it first, so a click made before a wait began
  // is discarded with the rest. Bounded, in case a source keeps itself due.
  for (int i = 0; i < 64 && !Quiet(true); ++i) Pass(0);
  return queue_.Remove(kinds, limit);
}

void DesktopPlatform::Pass(int64_t wake_us) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {  // some other thread runs it: let GLib wait its turn
    g_main_context_iteration(context, FALSE);
    settled_ = false;
    return;
  }
  int priority = 0;
  g_main_context_prepare(context, &priority);
  int glib_timeout_ms = -1;
  int count = 0;
  while ((count = g_main_context_query(context, priority, &glib_timeout_ms, poll_fds_.data(),
                                       static_cast<int>(poll_fds_.size()))) > static_cast<int>(poll_fds_.size())) {
    poll_fds_.resize(count);
  }
  poll_count_ = count;
  const int64_t now_us = g_get_monotonic_time();
  glib_due_us_ = glib_timeout_ms < 0 ? kNever : now_us + int64_t{glib_timeout_ms} * 1000;
  int timeout_ms = glib_timeout_ms;
  if (wake_us != kNever && timeout_ms != 0) {
    // Rounded up: waking a little early would only cost a second pass.
    const int64_t ours_ms = std::clamp<int64_t>((wake_us - now_us + 999) / 1000, 0, INT32_MAX);
    timeout_ms = timeout_ms < 0 ? static_cast<int>(ours_ms) : std::min(timeout_ms, static_cast<int>(ours_ms));
  }
  g_main_context_get_poll_func(context)(poll_fds_.data(), count, timeout_ms);
  const bool ready = g_main_context_check(context, priority, poll_fds_.data(), count);
  if (ready) g_main_context_dispatch(context);
  g_main_context_release(context);
  settled_ = !ready;
  const int64_t after_us = g_get_monotonic_time();
  if (!ready) nothing_ready_us_ = after_us;
  PushDueTicks(after_us);
}

bool DesktopPlatform::Quiet(bool fresh) {
  const int64_t now_us = g_get_monotonic_time();
  PushDueTicks(now_us);
  if (!settled_ || now_us >= glib_due_us_) return false;
  // A poll that found nothing ready a moment ago still holds: what arrives
  // since is seen at once by the next poll that blocks, and a round of the
  // engine's wait asks several times within microseconds.
  if (!fresh && now_us - nothing_ready_us_ < kPollStillHoldsUs) return true;
  for (int i = 0; i < poll_count_; ++i) poll_fds_[i].revents = 0;
  // A descriptor closed since reads as ready (POLLNVAL): the pass that
  // follows asks GLib afresh.
  if (g_poll(poll_fds_.data(), poll_count_, 0) != 0) return false;
  nothing_ready_us_ = now_us;
  return true;
}

// The deadline is read relative to the clock as it is now, the way the
// engine compares clock values, so a wait across the 32-bit wrap of the
// millisecond count (after 49.7 days) ends on time instead of seeming long
// past; the largest value means "no deadline": only a message ends the wait.
void DesktopPlatform::RunUntil(uint32_t deadline_ms, bool until_message, bool until_frame) {
  const int64_t now_us = g_get_monotonic_time();
  const int64_t ahead_ms = static_cast<int32_t>(deadline_ms - static_cast<uint32_t>((now_us - start_us_) / 1000));
  const int64_t deadline_us =
      deadline_ms == UINT32_MAX ? kNever : now_us - (now_us - start_us_) % 1000 + ahead_ms * 1000;
  PushDueTicks(g_get_monotonic_time());
  while (!(until_message && !queue_.Empty()) && !(until_frame && FrameReady())) {
    if (g_get_monotonic_time() >= deadline_us || EndSignalPending()) return;
    // The engine learns that frames it handed over are no longer shown.
    if (until_message && std::exchange(ahead_ended_itself_, false)) return;
    const int64_t wake_us = std::min({deadline_us, NextTimedWorkUs(), until_frame ? FrameFallbackUs() : kNever});
    if (!Quiet() || !SleepQuietly(wake_us)) Pass(wake_us);
  }
}

// Nothing GLib knows of can change until a descriptor of the last pass is
// ready or its timeouts come due, so the wake for a timer tick needs no
// pass: one poll() on those descriptors, as a bare loop would do.
bool DesktopPlatform::SleepQuietly(int64_t wake_us) {
  const int64_t until_us = std::min(wake_us, glib_due_us_);
  const int64_t now_us = g_get_monotonic_time();
  const int timeout_ms =
      until_us == kNever ? -1 : static_cast<int>(std::clamp<int64_t>((until_us - now_us + 999) / 1000, 0, INT32_MAX));
  for (int i = 0; i < poll_count_; ++i) poll_fds_[i].revents = 0;
  if (g_poll(poll_fds_.data(), poll_count_, timeout_ms) != 0) return false;
  nothing_ready_us_ = g_get_monotonic_time();
  PushDueTicks(nothing_ready_us_);
  return true;
}

void DesktopPlatform::WaitMessage(uint32_t deadline_ms) {
  // Even when the wait ends at once, what the X server has sent meanwhile
  // is translated, as a non-blocking look would.
  StopRunOnEndSignal();
  if (!Quiet()) Pass(0);
  RunUntil(deadline_ms, true);
  StopRunOnEndSignal();
}

// --- frames ------------------------------------------------------------------------

namespace {

// Where the frame clock does not tick (the window not shown yet, or
// hidden), frames still go out at this pace rather than as fast as they
// can be computed.
constexpr int64_t kFrameFallbackUs = 40'000;

}  // namespace

bool DesktopPlatform::FrameReady() const {
  return frame_ticks_ != present_tick_ || g_get_monotonic_time() >= FrameFallbackUs();
}

int64_t DesktopPlatform::FrameFallbackUs() const {
  return present_us_ + kFrameFallbackUs;
}

int DesktopPlatform::OnFrameTick(GtkWidget*, GdkFrameClock*, void* data) {
  auto* self = static_cast<DesktopPlatform*>(data);
  ++self->frame_ticks_;
  if (self->frame_asked_) {
    self->frame_asked_ = false;
    return G_SOURCE_CONTINUE;
  }
  // No transition asked for a frame since the last refresh: let the frame
  // clock rest (it ticks only while some callback wants it to).
  self->frame_tick_id_ = 0;
  return G_SOURCE_REMOVE;
}

void DesktopPlatform::WatchFrames() {
  frame_asked_ = true;
  if (frame_tick_id_) return;
  Touch();
  frame_tick_id_ = gtk_widget_add_tick_callback(area_, OnFrameTick, this, nullptr);
}

bool DesktopPlatform::WaitFrame(uint32_t deadline_ms) {
  StopRunOnEndSignal();
  WatchFrames();
  if (!Quiet()) Pass(0);
  if (queue_.Empty()) RunUntil(deadline_ms, true, true);
  StopRunOnEndSignal();
  return FrameReady();
}

// --- clock ------------------------------------------------------------------------

uint32_t DesktopPlatform::NowMs() {
  return static_cast<uint32_t>((g_get_monotonic_time() - start_us_) / 1000);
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

// --- window timers ------------------------------------------------------------------

void DesktopPlatform::StartTimer(uint32_t id, uint32_t period_ms) {
  StopTimer(id);
  const int64_t period_us = int64_t{std::max<uint32_t>(period_ms, 1)} * 1000;
  timers_[id] = {period_us, g_get_monotonic_time() + period_us};
}

void DesktopPlatform::StopTimer(uint32_t id) {
  timers_.erase(id);
  queue_.DropTimerTicks(id);
}

void DesktopPlatform::SetTimerWakes(uint32_t id, bool wakes) {
  if (wakes)
    quiet_timers_.erase(id);
  else
    quiet_timers_.insert(id);
}

// At most one tick of a timer waits in the queue: a slow reader sees one
// tick, not a burst of stale ones. The ticks keep their phase.
SdlAudio& DesktopPlatform::AudioDevice() {
  if (!audio_) audio_ = audio_opening_.get();
  return *audio_;
}

SdlAudio* DesktopPlatform::AudioIfOpen() {
  if (!audio_ && audio_opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    audio_ = audio_opening_.get();
  return audio_.get();
}

void DesktopPlatform::TakeAudioReports() {
  // Nothing can have played before the device is open.
  if (!AudioIfOpen()) return;
  audio_->Follow(NowMs());
  if (audio_->Mixer().TakeTrackFinished()) queue_.Push(Message{MessageKind::kCdNotify, 0, 0, 1});
}

void DesktopPlatform::PushDueTicks(int64_t now_us) {
  TakeAudioReports();
  for (auto& [id, timer] : timers_) {
    if (timer.due_us > now_us) continue;
    queue_.PushTimerTick(id);
    timer.due_us += ((now_us - timer.due_us) / timer.period_us + 1) * timer.period_us;
  }
}

int64_t DesktopPlatform::NextTimedWorkUs() {
  int64_t next_us = kNever;
  for (const auto& [id, timer] : timers_)
    if (!quiet_timers_.contains(id)) next_us = std::min(next_us, timer.due_us);
  if (SdlAudio* audio = AudioIfOpen()) {
    const uint32_t now_ms = NowMs();
    if (const std::optional<uint32_t> due_ms = audio->FollowDueMs(now_ms)) {
      // In microseconds of the monotonic clock, never in the past.
      const int64_t ahead_ms = std::max<int32_t>(static_cast<int32_t>(*due_ms - now_ms), 0);
      next_us = std::min(next_us, start_us_ + (int64_t{now_ms} + ahead_ms) * 1000);
    }
  }
  return next_us;
}

// The sound track plays through the mixer, and its clock paces the pictures.
AudioOutput& DesktopPlatform::Audio() {
  return audio_while_opening_;
}

MovieOpenResult DesktopPlatform::OpenMovie(const std::string& path) {
  return OpenMovieFile(path, &Audio());
}

}  // namespace velq
