// Frames the X server shows at their times by itself, while the program
// sleeps: a small window of our own over the picture, a pixmap a picture,
// and for each frame a wait on the server's clock (the SYNC extension's
// SERVERTIME counter) followed by a copy into the window.
//
// All of it goes over a connection of its own: a wait holds back every
// later request of its connection, and the toolkit's must never wait. To
// end a showing early, the toolkit's connection hides the window and then
// sets a counter of ours that every wait also ends on, so the copies still
// queued behind them land in a hidden window. The next showing's requests
// first wait for that counter, so they cannot overtake the hiding.
//
// No toolkit code: plain XCB, plus the one Xlib call of Withdraw on the
// toolkit's display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;
struct _XDisplay;

namespace velq {

class TimedFrames {
 public:
  // Connects to `display_name` (the toolkit's display). Null when the
  // server lacks what is needed (SYNC with SERVERTIME, SHAPE for a window
  // the pointer passes through, 24-bit pixels at 32 bits).
  static std::unique_ptr<TimedFrames> Open(const char* display_name);
  ~TimedFrames();
  TimedFrames(const TimedFrames&) = delete;
  TimedFrames& operator=(const TimedFrames&) = delete;

  struct Frame {
    int32_t after_ms = 0;  // from now; zero or less: at once
    uint16_t picture = 0;
  };
  // Shows `pictures` (w x h xRGB words each, rows top first) as `frames`
  // say, in a window at (x, y) of the depth-24 X window `parent`. Only
  // after Withdraw when a showing went before. False when nothing was
  // shown (the connection broke, a picture is missing, too large).
  bool Show(uint32_t parent, int x, int y, int w, int h, const std::vector<std::vector<uint32_t>>& pictures,
            const std::vector<Frame>& frames);
  bool Showing() const { return showing_; }
  // Ends the showing at once, through `display` (the toolkit's connection,
  // on which the caller traps errors); nothing when none goes on.
  void Withdraw(_XDisplay* display);

  // The largest picture Show takes, in pixels.
  static constexpr int kMostPixels = 256 * 256;

 private:
  TimedFrames() = default;
  void Drain();
  void FreePixmaps();

  xcb_connection_t* c_ = nullptr;
  uint32_t server_time_ = 0;  // the SERVERTIME counter
  uint32_t released_ = 0;     // our counter: a showing's waits end when it reaches the showing's number
  int64_t showings_ = 0;      // showings begun; the counter stands at the number of those ended
  bool showing_ = false;
  uint32_t window_ = 0, parent_ = 0, gc_ = 0;
  std::vector<uint32_t> pixmaps_;
};

}  // namespace velq
