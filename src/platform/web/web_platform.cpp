#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/common/entry_check.h"
#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/video/movie_decoder.h"
#include "platform/web/web_input.h"
#include "platform/web/web_page.h"

namespace velq {
namespace {

// The page's input has nowhere else to go: its handlers are plain
// functions exported to JavaScript, and they reach the one platform of
// the run through this.
WebPlatform* g_input_target = nullptr;

// How long a run of statements may keep the browser waiting before the
// per-statement yield hands it a turn: short enough for the page to stay
// live, long enough that yielding costs the engine little.
constexpr double kYieldEveryMs = 8;

// The clock wraps after 49.7 days; a time counts as come through the wrap.
constexpr bool ClockReached(uint32_t now_ms, uint32_t due_ms) {
  return static_cast<int32_t>(now_ms - due_ms) >= 0;
}

}  // namespace

WebPlatform::WebPlatform(GlyphRenderer& glyphs, WebCanvas& canvas)
    : glyphs_(glyphs), canvas_(canvas), start_ms_(emscripten_get_now()) {
  last_yield_ms_ = start_ms_;
  audio_.Follow(0);
  g_input_target = this;
}

WebPlatform::~WebPlatform() {
  if (g_input_target == this) g_input_target = nullptr;
}

uint32_t WebPlatform::NowMs() {
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now() - start_ms_));
}

void WebPlatform::DeliverTimers() {
  const uint32_t now = NowMs();
  for (auto& [id, timer] : timers_) {
    if (timer.next_ms > now) continue;
    queue_.PushTimerTick(id);
    // Periods missed while the page was busy or hidden are skipped at once.
    timer.next_ms += ((now - timer.next_ms) / timer.period_ms + 1) * timer.period_ms;
  }
  // Until the page's sound pulls the mixer, it follows the clock.
  audio_.Follow(now);
  if (audio_.TakeTrackFinished()) queue_.Push(Message{MessageKind::kCdNotify, 0, 0, 1});
}

uint32_t WebPlatform::NextTimerMs() const {
  uint32_t next = UINT32_MAX;
  for (const auto& [id, timer] : timers_) {
    auto wakes = timer_wakes_.find(id);
    if (wakes != timer_wakes_.end() && !wakes->second) continue;
    next = std::min(next, timer.next_ms);
  }
  return next;
}

void WebPlatform::Yield(int32_t ms) {
  velq_web_wait(ms);
  last_yield_ms_ = emscripten_get_now();
}

bool WebPlatform::TakeMessage(Message* out) {
  DeliverTimers();
  return queue_.Take(out);
}

bool WebPlatform::PeekMessage(Message* out) {
  DeliverTimers();
  return queue_.Peek(out);
}

int WebPlatform::RemoveMessages(std::initializer_list<MessageKind> kinds, int limit) {
  return queue_.Remove(kinds, limit);
}

void WebPlatform::PostMessage(const Message& message) {
  queue_.Push(message);
}

void WebPlatform::Post(const std::vector<Message>& messages) {
  for (const Message& m : messages) queue_.Push(m);
}

void WebPlatform::WaitMessage(uint32_t deadline_ms) {
  for (;;) {
    DeliverTimers();
    const uint32_t now = NowMs();
    if (!queue_.Empty() || now >= deadline_ms) return;
    uint32_t until = std::min(deadline_ms, NextTimerMs());
    // A track playing on the clock ends when it ends: look again soon.
    if (audio_.TrackPlaying()) until = std::min(until, now + 10);
    // Sound the page does not pull yet is followed on the clock now and then.
    if (const std::optional<uint32_t> due = audio_.FollowDueMs(now)) until = std::min(until, *due);
    // A deadline weeks away is looked at again every hour, within the
    // page's timer range; none at all waits for the next input only.
    constexpr uint32_t kLongestSleepMs = 3'600'000;
    Yield(until == UINT32_MAX ? -1 : static_cast<int32_t>(std::clamp<uint32_t>(until - now, 1, kLongestSleepMs)));
  }
}

void WebPlatform::SleepMs(uint32_t ms) {
  if (ms > 0) {
    const uint32_t until = NowMs() + ms;
    for (uint32_t now = NowMs(); now < until; now = NowMs()) Yield(static_cast<int32_t>(until - now));
    return;
  }
  // The per-statement yield: a turn for the browser every few milliseconds.
  if (emscripten_get_now() - last_yield_ms_ >= kYieldEveryMs) Yield(0);
}

void WebPlatform::StartTimer(uint32_t id, uint32_t period_ms) {
  const uint32_t period = std::max<uint32_t>(period_ms, 1);
  timers_[id] = Timer{period, NowMs() + period};
}

void WebPlatform::StopTimer(uint32_t id) {
  timers_.erase(id);
  queue_.DropTimerTicks(id);
}

void WebPlatform::SetTitle(std::string_view title) {
  velq_web_set_title(Utf8FromSjis(title).c_str());
}

void WebPlatform::Present(const PixelRect& area) {
  // The engine draws over the frames handed ahead: they end there.
  if (ahead_showing_ && !Intersect(area, ahead_.area).Empty()) DropFramesAhead();
  canvas_.Present(picture_, area);
}

namespace {

// One picture of a hand-over (blue-green-red, rows top first) as RGBA.
void AppendRgba(const std::vector<uint8_t>& bgr, std::vector<uint8_t>* rgba) {
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    rgba->push_back(bgr[i + 2]);
    rgba->push_back(bgr[i + 1]);
    rgba->push_back(bgr[i]);
    rgba->push_back(255);
  }
}

}  // namespace

bool WebPlatform::ShowFramesAhead(const FramesAhead& ahead) {
  const PixelRect& a = ahead.area;
  if (a.Empty() || ahead.frames.empty() || ahead.pictures.empty()) return false;
  const size_t picture_bytes = static_cast<size_t>(a.Width()) * a.Height() * 3;
  for (const auto& picture : ahead.pictures)
    if (picture.size() != picture_bytes) return false;
  for (const auto& frame : ahead.frames)
    if (frame.picture >= ahead.pictures.size()) return false;
  if (ahead_showing_) DropFramesAhead();
  std::vector<uint8_t> rgba;
  rgba.reserve(ahead.pictures.size() * picture_bytes / 3 * 4);
  for (const auto& picture : ahead.pictures) AppendRgba(picture, &rgba);
  // The page's timers count from now; a frame already due goes up at once.
  const uint32_t now = NowMs();
  std::vector<int32_t> delays, pictures;
  for (const auto& frame : ahead.frames) {
    delays.push_back(ClockReached(now, frame.due_ms) ? 0 : static_cast<int32_t>(frame.due_ms - now));
    pictures.push_back(frame.picture);
  }
  velq_web_show_frames_ahead(rgba.data(), static_cast<int32_t>(ahead.pictures.size()), a.left, a.top, a.Width(),
                             a.Height(), delays.data(), pictures.data(), static_cast<int32_t>(delays.size()));
  ahead_ = ahead;
  ahead_showing_ = true;
  return true;
}

void WebPlatform::DropFramesAhead() {
  if (!ahead_showing_) return;
  velq_web_drop_frames_ahead();
  ahead_showing_ = false;
  ahead_ = FramesAhead{};
}

const uint8_t* WebPlatform::ShownPicture() {
  canvas_.Rgba(&picture_);
  if (!ahead_showing_) return canvas_.Rgba(nullptr);
  // The frame up now: the last one whose time has come.
  const uint32_t now = NowMs();
  const FramesAhead::Frame* up = nullptr;
  for (const auto& frame : ahead_.frames)
    if (ClockReached(now, frame.due_ms)) up = &frame;
  if (!up) return canvas_.Rgba(nullptr);
  const PixelRect& a = ahead_.area;
  const std::vector<uint8_t>& bgr = ahead_.pictures[up->picture];
  canvas_.Overlay(a, bgr);
  return canvas_.Rgba(nullptr);
}

bool WebPlatform::SetFullScreen(bool on) {
  return velq_web_set_full_screen(on ? 1 : 0) != 0;
}

void WebPlatform::SetPointer(int x, int y, bool inside) {
  pointer_x_ = x;
  pointer_y_ = y;
  pointer_inside_ = inside;
}

bool WebPlatform::PointerPosition(int* x, int* y) {
  *x = pointer_x_;
  *y = pointer_y_;
  return pointer_inside_;
}

void WebPlatform::SetMenuChecked(uint32_t id, bool checked) {
  for (auto& entry : menu_.entries)
    for (auto& item : entry.items)
      if (item.id == id) item.checked = checked;
  bar_.SetChecked(id, checked);
}

void WebPlatform::InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) {
  for (auto& entry : menu_.entries) {
    for (size_t i = 0; i < entry.items.size(); ++i) {
      if (entry.items[i].id == before_id) {
        entry.items.insert(entry.items.begin() + static_cast<long>(i), item);
        bar_.Insert(before_id, item);
        return;
      }
    }
  }
  bar_.Insert(before_id, item);  // says that there is no such item
}

void WebPlatform::DeleteMenuBarEntry(int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= menu_.entries.size()) return;
  menu_.entries.erase(menu_.entries.begin() + position);
  bar_.DeleteEntry(position);
}

void WebPlatform::MessageBoxOk(std::string_view caption, std::string_view text) {
  dialogs_.Ok(caption, text);
}

bool WebPlatform::MessageBoxYesNo(std::string_view caption, std::string_view text) {
  return dialogs_.YesNo(caption, text);
}

std::string WebPlatform::RunInputDialog(const InputDialogRequest& request, const InputCheck& check) {
  return dialogs_.Input(request, check);
}

void WebPlatform::SetCursor(std::string_view, const CursorImages* images) {
  if (!images || images->frames.empty()) {
    velq_web_set_cursor(nullptr, 0, 0, 0, 0);
    return;
  }
  // The first step's picture: the browser's cursor does not animate.
  const uint32_t first = images->steps.empty() ? 0 : images->steps.front().frame;
  const CursorFrame& frame = images->frames[std::min<size_t>(first, images->frames.size() - 1)];
  std::vector<uint8_t> rgba(frame.argb.size() * 4);
  for (size_t i = 0; i < frame.argb.size(); ++i) {
    const uint32_t p = frame.argb[i];
    rgba[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  velq_web_set_cursor(rgba.data(), frame.width, frame.height, frame.hot_x, frame.hot_y);
}

namespace {

// A movie in the browser build: skipped, since the decoder (libav) is not
// there. It has ended before its first frame, so the game goes on at once
// as after the movie, the picture as it was.
class SkippedMovie : public Movie {
 public:
  bool AdvanceTo(uint32_t) override { return false; }
  bool DrawShown(WindowPicture&) override { return false; }
  uint32_t NextFrameMs() const override { return 0; }
  bool Ended(uint32_t) const override { return true; }
  uint32_t PlayedMs(uint32_t elapsed_ms) const override { return elapsed_ms; }
};

}  // namespace

MovieOpenResult WebPlatform::OpenMovie(const std::string& path) {
  // A file that is not there is the game's own error, as on the desktop.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenMovieFile(path, &Audio());
  if (!said_movies_skip_) Notice("movies do not play in the browser yet; the game skips them and goes on");
  said_movies_skip_ = true;
  MovieOpenResult result;
  result.movie = std::make_unique<SkippedMovie>();
  return result;
}

void WebPlatform::ShowNotice(std::string_view text) {
  Notice(Utf8FromSjis(text));
}

void WebPlatform::Notice(std::string_view utf8) {
  Diagnostic(utf8);
  dialogs_.Notice(utf8);
}

void WebPlatform::BeginPlayerWait(PlayerWaitKind kind, AdvancePoint) {
  player_waits_.push_back(kind);
  velq_web_set_player_wait(std::string(PlayerWaitName(kind)).c_str(), 1);
}

void WebPlatform::EndPlayerWait() {
  if (!player_waits_.empty()) player_waits_.pop_back();
  velq_web_set_player_wait(player_waits_.empty() ? nullptr : std::string(PlayerWaitName(player_waits_.back())).c_str(),
                           0);
}

}  // namespace velq

// --- what the page calls --------------------------------------------------------------------
// Each pushes the messages of one event; the page then wakes the wait.
extern "C" {

EMSCRIPTEN_KEEPALIVE void velq_web_pointer(int32_t kind, int32_t x, int32_t y, int32_t inside) {
  if (!velq::g_input_target) return;
  velq::g_input_target->SetPointer(x, y, inside != 0);
  if (kind < 0) return;  // the pointer left the canvas
  velq::g_input_target->Post(velq::TranslatePointer(static_cast<velq::WebPointer>(kind), x, y));
}

EMSCRIPTEN_KEEPALIVE void velq_web_wheel(int32_t notches) {
  if (!velq::g_input_target) return;
  auto* t = velq::g_input_target;
  t->Post(velq::TranslateWheel(notches, t->PointerX(), t->PointerY()));
}

// Returns 1 when the page should keep the key from the browser.
EMSCRIPTEN_KEEPALIVE int velq_web_key(const char* key, int32_t down, int32_t ctrl, int32_t alt, int32_t repeat) {
  if (!velq::g_input_target || !key) return 0;
  auto* t = velq::g_input_target;
  const velq::WebKey k{key, ctrl != 0, alt != 0, repeat != 0};
  if (!down) {
    t->Post(velq::TranslateKeyUp(k));
    return 0;
  }
  bool handled = false;
  t->Post(velq::TranslateKeyDown(k, t->PointerX(), t->PointerY(), &handled));
  return handled ? 1 : 0;
}

// The page is being left: the close box.
EMSCRIPTEN_KEEPALIVE void velq_web_close() {
  if (velq::g_input_target) velq::g_input_target->PostMessage({velq::MessageKind::kClose, 0, 0, 0});
}

}  // extern "C"
