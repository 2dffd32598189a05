// The window picture straight onto the X window, sparing the toolkit's
// paint cycle, and the frames shown ahead by the X server (timed_frames.h).
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/desktop/desktop_presenter.h"
#include "platform/desktop/timed_frames.h"

namespace velq {

void Presenter::SetOverlaid(bool overlaid) {
  overlaid_ = overlaid;
  ForgetDirectTarget();
}

bool Presenter::TakeAheadEnded() {
  return std::exchange(ahead_ended_itself_, false);
}

void Presenter::ReleaseWindow() {
  DropFramesAhead();
  DropPutImage();
}

const Presenter::DirectTarget& Presenter::CurrentDirectTarget() {
  if (direct_target_) return *direct_target_;
  DirectTarget& t = direct_target_.emplace();
#ifdef GDK_WINDOWING_X11
  t.p = CurrentPlacement();
  t.direct = t.p.fit.Whole();
  if (overlaid_ || t.p.device_scale != 1 || !gtk_widget_get_mapped(area_)) return t;
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_is_viewable(window)) return t;
  // The area's own window is drawn into its native ancestor (the toplevel's
  // X window): find that one and where the area lies in it.
  while (window && !gdk_window_has_native(window)) {
    int dx = 0, dy = 0;
    gdk_window_get_position(window, &dx, &dy);
    t.x += dx;
    t.y += dy;
    window = gdk_window_get_parent(window);
  }
  t.window = window;
  if (window) t.display = GDK_WINDOW_XDISPLAY(window), t.xid = GDK_WINDOW_XID(window);
#endif
  return t;
}

bool Presenter::PresentDirectly(const PixelRect& area) {
#ifdef GDK_WINDOWING_X11
  constexpr int64_t kMostDirectPixels = 128 * 128;
  if (int64_t{area.right - area.left} * (area.bottom - area.top) > kMostDirectPixels) return false;
  const DirectTarget& target_place = CurrentDirectTarget();
  GdkWindow* window = target_place.window;
  if (!window || !target_place.direct) return false;
  const Placement& p = target_place.p;
  const int x = target_place.x, y = target_place.y;
  const PixelRect shown = Intersect(area, PixelRect{0, 0, kScreenWidth, kScreenHeight});
  Display* display = target_place.display;
  if (p.scale == 1.0 && p.scale_y == 1.0 &&
      PutPictureArea(target_place, x + static_cast<int>(p.left), y + static_cast<int>(p.top), shown)) {
    XFlush(display);
    // Nothing we sent asks for an answer, but a flush may still have read
    // events into Xlib's queue, where a poll cannot see them.
    if (XEventsQueued(display, QueuedAlready) > 0) loop_.Touch();
    return true;
  }
  // Scaled, through cairo: its upload's completion comes back as an event.
  loop_.Touch();
  cairo_surface_t* target =
      cairo_xlib_surface_create(display, target_place.xid, GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
                                gdk_window_get_width(window), gdk_window_get_height(window));
  cairo_t* cr = cairo_create(target);
  cairo_translate(cr, x + p.left, y + p.top);
  cairo_scale(cr, p.scale, p.scale_y);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  gdk_display_flush(gdk_window_get_display(window));
  return true;
#else
  (void)area;
  return false;
#endif
}

#ifdef GDK_WINDOWING_X11
// The picture's own xRGB words serve as the X image, so a change goes out
// with no copy and no toolkit object made: one request. Only where the
// server's pixels are those words: a 24-bit true-colour visual at 32 bits
// a pixel.
bool Presenter::PutPictureArea(const DirectTarget& t, int x, int y, const PixelRect& shown) {
  if (shown.Empty() || !TakesPictureWords(t)) return false;
  Display* display = t.display;
  const Window xid = t.xid;
  if (!put_image_) {
    Visual* visual = GDK_VISUAL_XVISUAL(gdk_window_get_visual(t.window));
    cairo_surface_flush(surface_);
    XImage* image =
        XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(surface_)),
                     kScreenWidth, kScreenHeight, 32, cairo_image_surface_get_stride(surface_));
    if (!image || image->bits_per_pixel != 32) {
      if (image) image->data = nullptr, XDestroyImage(image);
      put_unusable_ = true;
      return false;
    }
    // The words in this processor's order; Xlib turns them for a server
    // of the other order.
    image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    put_image_ = image;
  }
  if (!put_gc_ || put_gc_window_ != xid) {
    if (put_gc_) XFreeGC(display, put_gc_);
    XGCValues values{};
    values.graphics_exposures = False;  // no NoExpose event after each put
    put_gc_ = XCreateGC(display, xid, GCGraphicsExposures, &values);
    put_gc_window_ = xid;
  }
  XPutImage(display, xid, put_gc_, put_image_, shown.left, shown.top, x + shown.left, y + shown.top,
            static_cast<unsigned>(shown.Width()), static_cast<unsigned>(shown.Height()));
  return true;
}

bool Presenter::TakesPictureWords(const DirectTarget& t) {
  if (put_unusable_) return false;
  GdkVisual* gdk_visual = gdk_window_get_visual(t.window);
  const Visual* visual = GDK_VISUAL_XVISUAL(gdk_visual);
  put_unusable_ = gdk_visual_get_depth(gdk_visual) != 24 || visual->red_mask != 0xFF0000 ||
                  visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF;
  return !put_unusable_;
}
#endif

int Presenter::WholeFactor(const DirectTarget& t) {
  const double k = t.p.scale;
  return t.window && t.direct && k == t.p.scale_y && k >= 1 && k == std::floor(k) ? static_cast<int>(k) : 0;
}

void Presenter::ForgetDirectTarget() {
  direct_target_.reset();
  if (!FramesAheadShowing()) return;
  KeepShownFrame();
  DropFramesAhead();
  ahead_ended_itself_ = true;
}

void Presenter::KeepShownFrame() {
  const uint32_t now_ms = loop_.NowMs();
  const Platform::FramesAhead::Frame* up = nullptr;
  for (const Platform::FramesAhead::Frame& f : ahead_.frames)
    if (static_cast<int32_t>(now_ms - f.due_ms) >= 0) up = &f;
  if (!up) return;
  const std::vector<uint8_t>& bgr = ahead_.pictures[up->picture];
  const PixelRect& a = ahead_.area;
  // Given back, the picture is made from the words when it is asked for.
  if (!picture_given_back_)
    for (int j = 0; j < a.Height(); ++j)
      std::memcpy(picture_.PixelAt(a.left, a.top + j), &bgr[static_cast<size_t>(j) * a.Width() * 3],
                  static_cast<size_t>(a.Width()) * 3);
  ConvertRows(a, bgr.data(), static_cast<ptrdiff_t>(a.Width()) * 3);
  loop_.Touch();
  gtk_widget_queue_draw(area_);
}

bool Presenter::CanShowFramesAhead() {
#ifdef GDK_WINDOWING_X11
  const DirectTarget& t = CurrentDirectTarget();
  if (!t.window || !TakesPictureWords(t)) return false;
  if (!timed_frames_tried_) {
    timed_frames_tried_ = true;
    timed_frames_ = TimedFrames::Open(gdk_display_get_name(gdk_window_get_display(t.window)));
  }
  return timed_frames_ != nullptr;
#else
  return false;
#endif
}

bool Presenter::ShowFramesAhead(const Platform::FramesAhead& ahead) {
#ifdef GDK_WINDOWING_X11
  DropFramesAhead();
  if (!CanShowFramesAhead()) return false;
  const DirectTarget& t = CurrentDirectTarget();
  const PixelRect& a = ahead.area;
  if (a.Empty() || Intersect(a, kScreenRect) != a) return false;
  for (const std::vector<uint8_t>& bgr : ahead.pictures)
    if (bgr.size() != static_cast<size_t>(a.Width()) * a.Height() * 3) return false;
  std::vector<std::vector<uint32_t>> pictures;
  PixelRect device, covered = a;
  if (const int k = WholeFactor(t)) {
    // The pictures as the server's pixels, blown up as the window shows them.
    device = PixelRect::At(static_cast<int>(t.p.left) + a.left * k, static_cast<int>(t.p.top) + a.top * k,
                           a.Width() * k, a.Height() * k);
    if (int64_t{device.Width()} * device.Height() > TimedFrames::kMostPixels) return false;
    std::vector<uint32_t> row(static_cast<size_t>(a.Width()));
    for (const std::vector<uint8_t>& bgr : ahead.pictures) {
      std::vector<uint32_t>& words = pictures.emplace_back(static_cast<size_t>(device.Width()) * device.Height());
      for (int y = 0; y < device.Height(); ++y) {
        if (y % k == 0) ConvertPictureRow(&bgr[static_cast<size_t>(y / k) * a.Width() * 3], row.data(), a.Width());
        for (int x = 0; x < device.Width(); ++x) words[static_cast<size_t>(y) * device.Width() + x] = row[x / k];
      }
    }
  } else if (!RenderFramesAhead(ahead, t.p, &device, &covered, &pictures)) {
    return false;
  }
  const uint32_t now_ms = loop_.NowMs();
  std::vector<TimedFrames::Frame> frames;
  for (const Platform::FramesAhead::Frame& f : ahead.frames)
    frames.push_back({static_cast<int32_t>(f.due_ms - now_ms), f.picture});
  if (!timed_frames_->Show(static_cast<uint32_t>(t.xid), t.x + device.left, t.y + device.top, device.Width(),
                           device.Height(), pictures, frames))
    return false;
  ahead_area_ = covered;
  ahead_ = ahead;
  return true;
#else
  (void)ahead;
  return false;
#endif
}

void Presenter::DropFramesAhead() {
  ahead_area_ = PixelRect{};
#ifdef GDK_WINDOWING_X11
  if (!FramesAheadShowing()) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  // The window and counter are the other connection's: should it have
  // gone, the toolkit must not take the errors for its own.
  gdk_x11_display_error_trap_push(display);
  timed_frames_->Withdraw(GDK_DISPLAY_XDISPLAY(display));
  gdk_x11_display_error_trap_pop_ignored(display);
#endif
}

bool Presenter::RenderFramesAhead(const Platform::FramesAhead& ahead, const Placement& p, PixelRect* device,
                                  PixelRect* covered, std::vector<std::vector<uint32_t>>* pictures) {
  // Smoothing reads a pixel of the picture around the area, and spreads
  // each into the device pixels around its own: the frames cover one
  // pixel more on each side, drawn as the window draws them.
  const PixelRect& a = ahead.area;
  *covered = Intersect(PixelRect{a.left - 1, a.top - 1, a.right + 1, a.bottom + 1}, kScreenRect);
  const PixelRect shown{0, 0, gtk_widget_get_allocated_width(area_), gtk_widget_get_allocated_height(area_)};
  *device = Intersect(shown, PixelRect{static_cast<int>(std::floor(p.left + covered->left * p.scale)),
                                       static_cast<int>(std::floor(p.top + covered->top * p.scale_y)),
                                       static_cast<int>(std::ceil(p.left + covered->right * p.scale)),
                                       static_cast<int>(std::ceil(p.top + covered->bottom * p.scale_y))});
  if (device->Empty() || int64_t{device->Width()} * device->Height() > TimedFrames::kMostPixels) return false;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(data + y * stride) + a.left; };
  std::vector<uint32_t> kept(static_cast<size_t>(a.Width()) * a.Height());
  for (int j = 0; j < a.Height(); ++j)
    std::copy_n(row(a.top + j), a.Width(), &kept[static_cast<size_t>(j) * a.Width()]);
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, device->Width(), device->Height());
  auto render = [&]() {
    cairo_surface_mark_dirty_rectangle(surface_, a.left, a.top, a.Width(), a.Height());
    cairo_t* cr = cairo_create(frame);
    cairo_translate(cr, -device->left, -device->top);
    PaintPicture(cr, p);
    cairo_destroy(cr);
    cairo_surface_flush(frame);
  };
  for (const std::vector<uint8_t>& bgr : ahead.pictures) {
    for (int j = 0; j < a.Height(); ++j)
      ConvertPictureRow(&bgr[static_cast<size_t>(j) * a.Width() * 3], row(a.top + j), a.Width());
    render();
    std::vector<uint32_t>& words = pictures->emplace_back(static_cast<size_t>(device->Width()) * device->Height());
    const unsigned char* out = cairo_image_surface_get_data(frame);
    const int out_stride = cairo_image_surface_get_stride(frame);
    for (int y = 0; y < device->Height(); ++y)
      std::memcpy(&words[static_cast<size_t>(y) * device->Width()], out + y * out_stride,
                  static_cast<size_t>(device->Width()) * 4);
  }
  // The picture as it was, and the kept sharp picture brought back with it.
  for (int j = 0; j < a.Height(); ++j)
    std::copy_n(&kept[static_cast<size_t>(j) * a.Width()], a.Width(), row(a.top + j));
  render();
  cairo_surface_destroy(frame);
  return true;
}

void Presenter::DropPutImage() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (put_gc_ && display && GDK_IS_X11_DISPLAY(display)) XFreeGC(GDK_DISPLAY_XDISPLAY(display), put_gc_);
  put_gc_ = nullptr;
  if (put_image_) {
    put_image_->data = nullptr;  // the picture's surface owns the pixels
    XDestroyImage(put_image_);
    put_image_ = nullptr;
  }
#endif
}

}  // namespace velq
