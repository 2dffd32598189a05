// Frames paced by the display, and frames handed to it ahead of time. A
// part of the seam of its own: Platform offers it, and code that needs
// nothing else of the machine can be handed this interface alone. A
// backend without a display of its own (headless) keeps the defaults: its
// frames follow the virtual clock alone, frame for frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_rect.h"

namespace velq {

class FramePacing {
 public:
  // --- frames ---------------------------------------------------------------
  // A transition that works out its frames from the time (a fade's level)
  // asks for each frame when the screen can show it, so that no frame is
  // computed that a refresh of the display would never show.
  // True when WaitFrame may hold a frame back (a real display). Headless:
  // false; its frames follow the virtual clock alone, frame for frame.
  virtual bool PacesFrames() const { return false; }
  // Blocks until the display can take a new frame (the picture presented
  // last has gone out with a refresh), a message is pending or the clock
  // reaches `deadline_ms`; true when a frame may be presented. Handles no
  // message. Headless: true at once.
  virtual bool WaitFrame(uint32_t deadline_ms) {
    (void)deadline_ms;
    return true;
  }

  // --- frames nobody sees ---------------------------------------------------
  // A frame a transition has worked out in its own state (levels, steps)
  // but not yet drawn into the window picture. Draw brings the window
  // picture (and the engine's pictures behind it) to exactly what drawing
  // every frame up to this one would have left.
  class HeldFrame {
   public:
    virtual void Draw() = 0;

   protected:
    ~HeldFrame() = default;
  };
  // Where no one sees a frame unless something looks (a headless run),
  // keeps `frame` undrawn and returns true: the backend draws it, once,
  // before anything could look at the window picture or act on what it
  // shows, and the transition draws it when it ends. A later frame held
  // takes its place (a frame held by anyone else is drawn first); nullptr
  // lets go of it undrawn. False where every frame is seen (a display):
  // the caller draws it now.
  virtual bool HoldFrame(HeldFrame* frame) {
    (void)frame;
    return false;
  }

  // --- frames shown ahead -----------------------------------------------------
  // A small looping animation with nothing else changing (the click wait's
  // cursor) can be handed to a display that shows each frame at its time by
  // itself, so that the game sleeps until the player acts. `pictures` are
  // the area's pixels as the window picture holds them once the frame is
  // up (blue-green-red, rows top first, area width x 3 bytes a row);
  // `frames` say which picture shows from when (clock values, in time
  // order; until the first, the area shows what the window picture holds). The last frame stays up until the
  // hand-over ends: DropFramesAhead, a Present that meets the area, or a
  // change of where the picture lies on the screen. The window picture is
  // the engine's to bring up to date, except when the hand-over ends by
  // itself: then the frame up at that moment is left in it, so that the
  // screen never goes back to an older one.
  struct FramesAhead {
    struct Frame {
      uint32_t due_ms = 0;
      uint16_t picture = 0;
    };
    PixelRect area;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<Frame> frames;
  };
  // Whether ShowFramesAhead can be taken now (cheap; asked before the
  // frames are worked out). Headless: never; its frames are the engine's.
  virtual bool CanShowFramesAhead() { return false; }
  // True when the display took the frames.
  virtual bool ShowFramesAhead(const FramesAhead& ahead) {
    (void)ahead;
    return false;
  }
  // True while frames handed over are up; false once the hand-over ended
  // by itself (the waits of the message queue return when it does) or was
  // never made.
  virtual bool FramesAheadShowing() { return false; }
  virtual void DropFramesAhead() {}

 protected:
  // Owned as a part of a Platform, never on its own.
  ~FramePacing() = default;
};

}  // namespace velq
