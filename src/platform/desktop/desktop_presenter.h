// The window picture on the screen: scaled to fit the drawing area (and
// the monitor in full screen) with its shape kept, whole factors sharp, the
// rest smooth. A change goes out the toolkit's way (a queued draw of its
// area) or, where that is possible on X11, straight onto the X window; and
// the frames of a short animation can be handed to the X server, which
// shows them at their times by itself while the program sleeps.
//
// The presenter owns the picture, its xRGB copy that draws are served
// from, and every X resource used to put it on the screen. It follows the
// drawing area's layout itself (its size, mapping and scale factor); the
// window says when something floats over the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/window_fit.h"
#include "platform/desktop/desktop_loop.h"
#include "platform/desktop/picture_map.h"
#include "platform/desktop/timed_frames.h"
#include "platform/platform.h"

// Opaque toolkit types, so that including this header pulls in no GTK.
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _GdkWindow GdkWindow;
struct _XImage;
struct _XDisplay;
struct _XGC;

namespace velq {

// One row of picture pixels (blue, green, red) to xRGB words.
void ConvertPictureRow(const uint8_t* src, uint32_t* dst, int count);

class Presenter : public PictureMap {
 public:
  // Draws into `area` (a drawing area inside `window`) from now on.
  Presenter(GtkWidget* window, GtkWidget* area, DesktopLoop& loop);
  ~Presenter() override;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The picture to draw on; its pages are taken back first if they were
  // given back.
  WindowPicture& Picture() {
    TakeBackPicture();
    return picture_;
  }
  // Shows `area` of the picture as it is now.
  void Present(const PixelRect& area);
  // Shows `area` of `pixels` (laid out as the picture) and makes the
  // picture's area the same. The words are made straight from `pixels`;
  // a copy of the whole gives the picture's pages back, and they stay
  // given back while copies alone reach the window.
  void PresentCopy(const uint8_t* pixels, const PixelRect& area);
  bool ToPicture(double x, double y, int* px, int* py) const override;
  // The menu bar floats over the top of the picture (in full screen): no
  // change goes straight to the X window, which would draw over it.
  void SetOverlaid(bool overlaid);

  // On X11, at 1x or a whole factor in a window: the X server shows them.
  bool CanShowFramesAhead();
  bool ShowFramesAhead(const Platform::FramesAhead& ahead);
  bool FramesAheadShowing() const { return timed_frames_ && timed_frames_->Showing(); }
  void DropFramesAhead();
  // True once after frames shown ahead ended by themselves with a change
  // of the window: the engine's wait returns to learn of it.
  bool TakeAheadEnded();
  // Lets go of the X resources on the window, before the window goes.
  void ReleaseWindow();

  // --- called from the toolkit's signals -------------------------------------
  void OnDraw(cairo_t* cr);
  // The window's layout, mapping or full screen changed: where a direct
  // present goes is worked out again, and frames shown ahead end.
  void ForgetDirectTarget();

 private:
  // Where the 640x480 picture sits inside the drawing area: scale and
  // offset in the area's logical pixels, and the same in device pixels.
  struct Placement {
    double scale = 1.0;  // across; down differs by less than a pixel over the picture
    double scale_y = 1.0;
    double left = 0.0;
    double top = 0.0;
    PictureFit fit;
    int device_scale = 1;  // device pixels per logical pixel
  };
  // Where a direct present goes: the toplevel's X window (null where one
  // cannot be made) and the picture's place in it, worked out once and kept
  // until the window's layout, mapping or full screen changes.
  struct DirectTarget {
    GdkWindow* window = nullptr;
    _XDisplay* display = nullptr;  // the window's, on X11
    unsigned long xid = 0;
    int x = 0, y = 0;  // the drawing area's corner in `window`
    Placement p;
    bool direct = false;  // at a whole factor: changes can be put there
  };

  void WatchLayout(GtkWidget* window);
  Placement CurrentPlacement() const;
  void ConvertToSurface(const PixelRect& area);
  // Converts `area` (inside the picture) into the words from rows of
  // picture pixels, the area's top row at `top_left` and each next row
  // `row_step` bytes on.
  void ConvertRows(const PixelRect& area, const uint8_t* top_left, ptrdiff_t row_step);
  // What Present does once the words hold the change.
  void Show(const PixelRect& area);
  // The words alone hold what is shown: the picture's pages go back to
  // the system until someone asks for the picture, which is then made
  // again from the words. A game that draws only through copies of the
  // engine's own picture keeps no second 24-bit copy of it.
  void GiveBackPicture();
  void TakeBackPicture();
  // Draws the picture and the bars around it as placed by `p`.
  void PaintPicture(cairo_t* cr, const Placement& p);
  // The picture at its whole factor with nearest neighbour, for the
  // smoothing of the rest; the part under the clip of `cr` is brought up
  // to date.
  cairo_surface_t* SharpPicture(cairo_t* cr, const Placement& p);
  void DropSharpPicture();
  void MoveToSharedMemory();

  // Shows a small change (a cursor cell, a character) straight on the X
  // window from the picture, sparing the toolkit's whole paint cycle,
  // which costs about half a millisecond a frame whatever its size. False
  // where that cannot be done, and the change goes the toolkit's way:
  // not X11, not shown, full screen (the menu floats over the picture
  // there), a fractional or hi-DPI size, or a large area.
  bool PresentDirectly(const PixelRect& area);
  const DirectTarget& CurrentDirectTarget();
  // At 1x on X11: puts the shown area of the picture on the target's X
  // window at (x, y) with one request. False where the server's pixels
  // differ from the picture's words.
  bool PutPictureArea(const DirectTarget& t, int x, int y, const PixelRect& shown);
  // Frees the X image and context of PutPictureArea.
  void DropPutImage();
  // Whether the target's X window takes the picture's xRGB words as its
  // pixels (a 24-bit true-colour visual); found once.
  bool TakesPictureWords(const DirectTarget& t);
  // The whole factor the target shows the picture at; 0: none.
  static int WholeFactor(const DirectTarget& t);
  // Ending by itself, a hand-over leaves the frame up in the picture.
  void KeepShownFrame();
  // At a fractional size: each picture's frame drawn as the window would
  // draw it, over the `device` pixels (in the drawing area) that the
  // `covered` part of the picture reaches.
  bool RenderFramesAhead(const Platform::FramesAhead& ahead, const Placement& p, PixelRect* device, PixelRect* covered,
                         std::vector<std::vector<uint32_t>>* pictures);

  GtkWidget* area_;
  DesktopLoop& loop_;
  WindowPicture picture_;
  cairo_surface_t* surface_ = nullptr;  // the picture as xRGB, what exposes draw from
  cairo_surface_t* sharp_ = nullptr;    // the picture at a whole factor; only while one is needed
  bool overlaid_ = false;
  bool picture_given_back_ = false;  // the words are the picture; picture_'s pages are the system's
  // The picture's surface as an X image, and the context it is put with
  // onto the toplevel's X window (see PutPictureArea).
  _XImage* put_image_ = nullptr;
  _XGC* put_gc_ = nullptr;
  unsigned long put_gc_window_ = 0;
  bool put_unusable_ = false;  // the visual does not take the picture's words
  bool move_tried_ = false;    // MoveToSharedMemory has run
  std::optional<DirectTarget> direct_target_;
  // Frames the X server shows by itself (ShowFramesAhead); opened at the
  // first use, never again once that failed.
  std::unique_ptr<TimedFrames> timed_frames_;
  bool timed_frames_tried_ = false;
  PixelRect ahead_area_;             // what they cover in the picture; empty: none up
  Platform::FramesAhead ahead_;      // what was handed over last
  bool ahead_ended_itself_ = false;  // ended by a change of the window: the wait returns to say so
};

}  // namespace velq
