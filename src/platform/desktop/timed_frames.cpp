// Frames shown by the X server on its own clock (see timed_frames.h).
#include "platform/desktop/timed_frames.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <xcb/shape.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velq {
namespace {

// Uploads a showing's pictures as pixmaps and queues timed copies of them into a child window, so
// that after the final flush the server needs nothing more from the program. Open makes sure the
// server can do this and creates the released_ counter; Show queues a whole showing and returns
// without waiting for its frames. Withdraw works on the caller's Xlib display and sets released_
// to the number in showings_, which is what keeps the two connections in order. A successful Show
// must be followed by Withdraw before the next one, or that one returns false.
xcb_sync_int64_t Int64(int64_t v) {
  xcb_sync_int64_t r;
  r.hi = static_cast<int32_t>(v >> 32);
  r.lo = static_cast<uint32_t>(v);
  return r;
}

// The high half passes through unsigned types so that neither the shift nor the join extends a
// sign: hi 1 and lo 5 give 4294967301, hi -1 and lo 0xFFFFFFFF give -1.
int64_t FromInt64(xcb_sync_int64_t v) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v.hi)) << 32) | v.lo);
}

// counter >= value; no event whatever the counter stands at when it passes.
xcb_sync_waitcondition_t AtLeast(uint32_t counter, int64_t value) {
  xcb_sync_waitcondition_t w;
  std::memset(&w, 0, sizeof w);
  w.trigger.counter = counter;
  w.trigger.wait_type = XCB_SYNC_VALUETYPE_ABSOLUTE;
  w.trigger.wait_value = Int64(value);
  // A comparison, unlike a transition, also holds when the counter is already past the value, so a
  // wait for a moment gone by ends at once.
  w.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
  w.event_threshold = Int64(std::numeric_limits<int64_t>::max());
  return w;
}

// The SERVERTIME counter, read from the list of system counters by hand:
// the list's entries are padded to four bytes, which the generated
// iterator of older XCB releases gets wrong.
uint32_t FindServerTime(xcb_connection_t* c) {
  xcb_sync_list_system_counters_reply_t* reply =
      xcb_sync_list_system_counters_reply(c, xcb_sync_list_system_counters(c), nullptr);
  if (!reply) return 0;
  uint32_t found = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(reply + 1);
  // An X reply is 32 bytes plus `length` units of four bytes; the walk below stops at this end
  // even if the count promises more entries.
  const auto* end = reinterpret_cast<const uint8_t*>(reply) + 32 + size_t{reply->length} * 4;
  constexpr size_t kHead = 14;  // counter, resolution, name length
  static constexpr char kName[] = "SERVERTIME";
  for (uint32_t i = 0; i < reply->counters_len && end - p >= static_cast<ptrdiff_t>(kHead); ++i) {
    uint32_t id = 0;
    uint16_t length = 0;
    std::memcpy(&id, p, 4);
    std::memcpy(&length, p + 12, 2);
    // This subtraction is unsigned, but the loop condition has already ensured kHead bytes, so it
    // cannot wrap.
    if (end - p - kHead < length) break;
    if (length == sizeof kName - 1 && std::memcmp(p + kHead, kName, length) == 0) found = id;
    // Moves to the next multiple of four: a name of 8 letters takes 14 + 8 = 22 bytes, so the next
    // entry starts 24 further on.
    p += (kHead + length + 3) & ~size_t{3};
  }
  std::free(reply);
  return found;
}

bool HasInputShapes(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present) return false;
  xcb_shape_query_version_reply_t* v = xcb_shape_query_version_reply(c, xcb_shape_query_version(c), nullptr);
  // Input shapes came with version 1.1 of the SHAPE extension.
  const bool ok = v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 1));
  std::free(v);
  return ok;
}

// Our words go out as they lie in memory: the server must read 32-bit
// pixels in this processor's order.
bool TakesOurWords(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  if (setup->image_byte_order != (little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == 24) return it.data->bits_per_pixel == 32;
  return false;
}

}  // namespace

std::unique_ptr<TimedFrames> TimedFrames::Open(const char* display_name) {
  xcb_connection_t* c = xcb_connect(display_name, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    // xcb_connect returns an object even when connecting failed, and that object still has to be
    // released.
    if (c) xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<TimedFrames> t(new TimedFrames);
  // From here on the object owns the connection, so each early return below closes it through the
  // destructor.
  t->c_ = c;
  const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c, &xcb_sync_id);
  if (!sync || !sync->present || !HasInputShapes(c) || !TakesOurWords(c)) return nullptr;
  // The SYNC extension requires this exchange before its other requests.
  xcb_sync_initialize_reply_t* init = xcb_sync_initialize_reply(
      c, xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr);
  if (!init) return nullptr;
  std::free(init);
  t->server_time_ = FindServerTime(c);
  if (!t->server_time_) return nullptr;
  t->released_ = xcb_generate_id(c);
  // Starts below the first showing's number, 1, so that showing's waits are not over before they
  // begin.
  xcb_sync_create_counter(c, t->released_, Int64(0));
  return t;
}

TimedFrames::~TimedFrames() {
  if (c_) xcb_disconnect(c_);
}

void TimedFrames::Drain() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) std::free(event);
}

void TimedFrames::FreePixmaps() {
  for (const uint32_t p : pixmaps_) xcb_free_pixmap(c_, p);
  pixmaps_.clear();
}

bool TimedFrames::Show(uint32_t parent, int x, int y, int w, int h,
                       const std::vector<std::vector<uint32_t>>& pictures, const std::vector<Frame>& frames) {
  // Polling also reads the socket, so a connection that has broken can be noticed by the error
  // check that follows.
  Drain();
  if (showing_ || xcb_connection_has_error(c_) || w <= 0 || h <= 0 || w * h > kMostPixels || frames.empty())
    return false;
  const size_t words = static_cast<size_t>(w) * h;
  for (const auto& picture : pictures)
    if (picture.size() != words) return false;
  for (const Frame& f : frames)
    if (f.picture >= pictures.size()) return false;

  // What the toolkit's connection did to end the last showing comes first.
  if (showings_ > 0) {
    // showings_ still holds the previous showing's number here, the value Withdraw gave the
    // counter. The time query below queues behind this wait, so its reply comes only after the
    // window was hidden.
    const xcb_sync_waitcondition_t ended = AtLeast(released_, showings_);
    xcb_sync_await(c_, 1, &ended);
  }
  xcb_sync_query_counter_reply_t* time_reply =
      xcb_sync_query_counter_reply(c_, xcb_sync_query_counter(c_, server_time_), nullptr);
  if (!time_reply) return false;
  // All frames count from this one reading, so delays do not add up: at 5000, frames after 100 and
  // 250 ms wait for 5100 and 5250.
  const int64_t now_ms = FromInt64(time_reply->counter_value);
  std::free(time_reply);

  if (!window_ || parent_ != parent) {
    if (window_) xcb_destroy_window(c_, window_);
    window_ = xcb_generate_id(c_);
    parent_ = parent;
    // No background: until its first copy the window shows what lies below.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
    // The depth is copied from the parent and must be 24, since xcb_copy_area needs pixmap and
    // window of equal depth.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, parent, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    // The pointer passes through it to the picture, as if it were not there.
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0, 0,
                         nullptr);
    // The graphics context does not depend on the window it was made with, so it is kept when a
    // new parent brings a new window.
    if (!gc_) {
      gc_ = xcb_generate_id(c_);
      // Left on, this would have every copy send back an event.
      const uint32_t no_exposures = 0;
      xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    }
  } else {
    const uint32_t place[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w),
                              static_cast<uint32_t>(h), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
  }

  // The server handles a connection's requests in order, so the last showing's copies are done
  // with these pixmaps before they are freed.
  FreePixmaps();
  // A width of 256 gives 62 rows, or 63,488 bytes of pixels, in each request; the lower bound of 1
  // keeps the loop advancing when w is above 16,000.
  const int rows_a_put = std::max(1, 16'000 / w);  // requests well under any server's limit
  for (const auto& picture : pictures) {
    const uint32_t pixmap = pixmaps_.emplace_back(xcb_generate_id(c_));
    xcb_create_pixmap(c_, 24, pixmap, window_, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    for (int top = 0; top < h; top += rows_a_put) {
      const int rows = std::min(rows_a_put, h - top);
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, static_cast<uint16_t>(w),
                    static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, 24,
                    static_cast<uint32_t>(rows) * static_cast<uint32_t>(w) * 4,
                    reinterpret_cast<const uint8_t*>(picture.data() + static_cast<size_t>(top) * w));
    }
  }

  xcb_map_window(c_, window_);
  // Counted before the waits are queued, so they name this showing: the third waits for 3 while
  // the counter stands at 2.
  ++showings_;
  for (const Frame& f : frames) {
    if (f.after_ms > 0) {
      const xcb_sync_waitcondition_t due[] = {AtLeast(server_time_, now_ms + f.after_ms),
                                              AtLeast(released_, showings_)};
      // The wait ends when either condition holds, so after a Withdraw the remaining frames run
      // through without their delays.
      xcb_sync_await(c_, 2, due);
    }
    xcb_copy_area(c_, pixmaps_[f.picture], window_, gc_, 0, 0, 0, 0, static_cast<uint16_t>(w),
                  static_cast<uint16_t>(h));
  }
  if (xcb_flush(c_) <= 0) return false;
  showing_ = true;
  return true;
}

void TimedFrames::Withdraw(_XDisplay* display) {
  if (!showing_) return;
  showing_ = false;
  // Must stay ahead of the counter change on this connection, or the released copies would flash
  // by in a visible window.
  XUnmapWindow(display, window_);
  XSyncValue ended;
  XSyncIntsToValue(&ended, static_cast<unsigned>(showings_ & 0xFFFFFFFF), static_cast<int>(showings_ >> 32));
  XSyncSetCounter(display, released_, ended);
  // If the change stayed in Xlib's buffer, the next Show would block on its time query.
  XFlush(display);
}

}  // namespace velq
