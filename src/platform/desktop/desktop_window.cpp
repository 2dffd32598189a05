// The main window: building it, drawing the picture, pointer and keys.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "platform/desktop/app_icon.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/desktop/timed_frames.h"

namespace velq {
namespace {

DesktopPlatform* Owner(gpointer data) {
  return static_cast<DesktopPlatform*>(data);
}

gboolean OnDeleteSignal(GtkWidget*, GdkEvent*, gpointer data) {
  // The close box only asks; the engine decides whether the window goes.
  Owner(data)->PostMessage({MessageKind::kClose, 0, 0, 0});
  return TRUE;
}

gboolean OnDrawSignal(GtkWidget*, cairo_t* cr, gpointer data) {
  Owner(data)->OnDraw(cr);
  return TRUE;
}

gboolean OnPointerSignal(GtkWidget*, GdkEvent* event, gpointer data) {
  return Owner(data)->OnPointerEvent(event);
}

gboolean OnKeySignal(GtkWidget*, GdkEvent* event, gpointer data) {
  return Owner(data)->OnKeyPress(event);
}

void OnAreaAllocateSignal(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  Owner(data)->ForgetDirectTarget();
  Owner(data)->OnAreaResized(allocation->width, allocation->height);
}

gboolean OnConfigureSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
  Owner(data)->OnWindowMoved();
  return FALSE;  // the toolkit lays the window out as usual
}

// The area shown or hidden, or its scale factor changed.
void OnAreaChangedSignal(GtkWidget*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
}
void OnAreaNotifySignal(GObject*, GParamSpec*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
}

// X servers without a cursor theme show a cross on windows that set none.
void OnRealizeSignal(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkCursor* arrow = gdk_cursor_new_from_name(gdk_window_get_display(window), "default");
  if (!arrow) arrow = gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_LEFT_PTR);
  gdk_window_set_cursor(window, arrow);
  g_object_unref(arrow);
}

// The menu bar normally shows the window's background through it; floating
// over the picture in full screen it needs one of its own.
void GiveOpaqueBackground(GtkWidget* menu_bar) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "menubar { background-color: @theme_bg_color; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(menu_bar), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

void DesktopPlatform::BuildWindow() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "");
  // Any size: the picture is scaled to fit it.
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  if (GdkPixbuf* icon = LoadAppIcon()) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menu_bar_ = gtk_menu_bar_new();
  GiveOpaqueBackground(menu_bar_);
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  // No smaller than the picture's own pixels, one to one on the screen.
  const int device_scale = std::max(1, gtk_widget_get_scale_factor(window_));
  gtk_widget_set_size_request(area_, (kScreenWidth + device_scale - 1) / device_scale,
                              (kScreenHeight + device_scale - 1) / device_scale);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  gtk_widget_add_events(
      area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);

  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteSignal), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeySignal), this);
  g_signal_connect(window_, "realize", G_CALLBACK(OnRealizeSignal), nullptr);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigureSignal), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(OnAreaAllocateSignal), this);
  g_signal_connect(area_, "map", G_CALLBACK(OnAreaChangedSignal), this);
  g_signal_connect(area_, "unmap", G_CALLBACK(OnAreaChangedSignal), this);
  g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(OnAreaNotifySignal), this);
  g_signal_connect(area_, "draw", G_CALLBACK(OnDrawSignal), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnPointerSignal), this);
  g_signal_connect(area_, "enter-notify-event", G_CALLBACK(OnPointerSignal), this);
  gtk_widget_show_all(box_);
}

void DesktopPlatform::SetTitle(std::string_view title) {
  Touch();
  gtk_window_set_title(GTK_WINDOW(window_), Utf8FromSjis(title).c_str());
}

void DesktopPlatform::ShowMainWindow() {
  Touch();
  gtk_widget_set_visible(menu_bar_, menu_visible_);
  if (!shown_) PlaceAtStart();
  shown_ = true;
  gtk_window_present(GTK_WINDOW(window_));
}

// --- the picture ------------------------------------------------------------------

namespace {

// One row of picture pixels (blue, green, red) to xRGB words. The three
// bytes of a pixel are already the low bytes of a little-endian word, so
// four pixels are three word loads and a few shifts rather than twelve
// byte loads; the conversion is the one pass the pixels take.
void ConvertRowWords(const uint8_t* src, uint32_t* dst, int count) {
  int x = 0;
  for (; x + 4 <= count; x += 4, src += 12, dst += 4) {
    uint32_t w[3];
    std::memcpy(w, src, sizeof w);
    dst[0] = 0xFF000000u | w[0];
    dst[1] = 0xFF000000u | (w[0] >> 24) | (w[1] << 8);
    dst[2] = 0xFF000000u | (w[1] >> 16) | (w[2] << 16);
    dst[3] = 0xFF000000u | (w[2] >> 8);
  }
  for (; x < count; ++x, src += 3) *dst++ = 0xFF000000u | (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
}

#if defined(__x86_64__)
// The same with one byte shuffle for four pixels, where the processor has
// it. A load takes sixteen bytes for the twelve it uses, so the last few
// pixels of a row (which may end the buffer) go the word way.
__attribute__((target("ssse3"))) void ConvertRowShuffled(const uint8_t* src, uint32_t* dst, int count) {
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 6 <= count; x += 4, src += 12, dst += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_shuffle_epi8(pixels, order), opaque));
  }
  ConvertRowWords(src, dst, count - x);
}
#endif

void ConvertRow(const uint8_t* src, uint32_t* dst, int count) {
#if defined(__x86_64__)
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return ConvertRowShuffled(src, dst, count);
#endif
  ConvertRowWords(src, dst, count);
}

}  // namespace

void DesktopPlatform::ConvertToSurface(const PixelRect& area) {
  const int left = std::clamp(area.left, 0, kScreenWidth), right = std::clamp(area.right, 0, kScreenWidth);
  const int top = std::clamp(area.top, 0, kScreenHeight), bottom = std::clamp(area.bottom, 0, kScreenHeight);
  if (left >= right || top >= bottom) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = top; y < bottom; ++y)
    ConvertRow(picture_.PixelAt(left, y), reinterpret_cast<uint32_t*>(data + y * stride) + left, right - left);
  cairo_surface_mark_dirty_rectangle(surface_, left, top, right - left, bottom - top);
}

void DesktopPlatform::Present(const PixelRect& area) {
  present_tick_ = frame_ticks_;
  present_us_ = g_get_monotonic_time();
  ConvertToSurface(area);
  // Frames shown ahead over this area would hide what is shown now.
  const bool covers_ahead = !Intersect(area, ahead_area_).Empty();
  if (PresentDirectly(area)) {
    if (covers_ahead) DropFramesAhead();
    return;
  }
  if (covers_ahead) DropFramesAhead();
  Touch();
  const Placement p = CurrentPlacement();
  // One pixel of margin: a scaled picture is filtered across the edge.
  const int margin = p.scale == 1.0 ? 0 : 1;
  const int x0 = static_cast<int>(std::floor(p.left + area.left * p.scale)) - margin;
  const int y0 = static_cast<int>(std::floor(p.top + area.top * p.scale)) - margin;
  const int x1 = static_cast<int>(std::ceil(p.left + area.right * p.scale)) + margin;
  const int y1 = static_cast<int>(std::ceil(p.top + area.bottom * p.scale)) + margin;
  if (x1 > x0 && y1 > y0) gtk_widget_queue_draw_area(area_, x0, y0, x1 - x0, y1 - y0);
}

const DesktopPlatform::DirectTarget& DesktopPlatform::CurrentDirectTarget() {
  if (direct_target_) return *direct_target_;
  DirectTarget& t = direct_target_.emplace();
#ifdef GDK_WINDOWING_X11
  t.p = CurrentPlacement();
  t.direct = t.p.fit.Whole();
  if (full_screen_ || t.p.device_scale != 1 || !gtk_widget_get_mapped(area_)) return t;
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

bool DesktopPlatform::PresentDirectly(const PixelRect& area) {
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
    if (XEventsQueued(display, QueuedAlready) > 0) Touch();
    return true;
  }
  // Scaled, through cairo: its upload's completion comes back as an event.
  Touch();
  cairo_surface_t* target = cairo_xlib_surface_create(display, target_place.xid,
                                                      GDK_VISUAL_XVISUAL(gdk_window_get_visual(window)),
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
bool DesktopPlatform::PutPictureArea(const DirectTarget& t, int x, int y, const PixelRect& shown) {
  if (shown.Empty() || !TakesPictureWords(t)) return false;
  Display* display = t.display;
  const Window xid = t.xid;
  if (!put_image_) {
    Visual* visual = GDK_VISUAL_XVISUAL(gdk_window_get_visual(t.window));
    cairo_surface_flush(surface_);
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(cairo_image_surface_get_data(surface_)), kScreenWidth,
                                 kScreenHeight, 32, cairo_image_surface_get_stride(surface_));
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

bool DesktopPlatform::TakesPictureWords(const DirectTarget& t) {
  if (put_unusable_) return false;
  GdkVisual* gdk_visual = gdk_window_get_visual(t.window);
  const Visual* visual = GDK_VISUAL_XVISUAL(gdk_visual);
  put_unusable_ = gdk_visual_get_depth(gdk_visual) != 24 || visual->red_mask != 0xFF0000 ||
                  visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF;
  return !put_unusable_;
}
#endif

int DesktopPlatform::WholeFactor(const DirectTarget& t) {
  const double k = t.p.scale;
  return t.window && t.direct && k == t.p.scale_y && k >= 1 && k == std::floor(k) ? static_cast<int>(k) : 0;
}

void DesktopPlatform::ForgetDirectTarget() {
  direct_target_.reset();
  if (!FramesAheadShowing()) return;
  KeepShownFrame();
  DropFramesAhead();
  ahead_ended_itself_ = true;
}

void DesktopPlatform::KeepShownFrame() {
  const uint32_t now_ms = NowMs();
  const FramesAhead::Frame* up = nullptr;
  for (const FramesAhead::Frame& f : ahead_.frames)
    if (static_cast<int32_t>(now_ms - f.due_ms) >= 0) up = &f;
  if (!up) return;
  const std::vector<uint8_t>& bgr = ahead_.pictures[up->picture];
  const PixelRect& a = ahead_.area;
  for (int j = 0; j < a.Height(); ++j)
    std::memcpy(picture_.PixelAt(a.left, a.top + j), &bgr[static_cast<size_t>(j) * a.Width() * 3],
                static_cast<size_t>(a.Width()) * 3);
  ConvertToSurface(a);
  Touch();
  gtk_widget_queue_draw(area_);
}

bool DesktopPlatform::CanShowFramesAhead() {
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

bool DesktopPlatform::ShowFramesAhead(const FramesAhead& ahead) {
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
        if (y % k == 0) ConvertRow(&bgr[static_cast<size_t>(y / k) * a.Width() * 3], row.data(), a.Width());
        for (int x = 0; x < device.Width(); ++x) words[static_cast<size_t>(y) * device.Width() + x] = row[x / k];
      }
    }
  } else if (!RenderFramesAhead(ahead, t.p, &device, &covered, &pictures)) {
    return false;
  }
  const uint32_t now_ms = NowMs();
  std::vector<TimedFrames::Frame> frames;
  for (const FramesAhead::Frame& f : ahead.frames)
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

void DesktopPlatform::DropFramesAhead() {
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

bool DesktopPlatform::RenderFramesAhead(const FramesAhead& ahead, const Placement& p, PixelRect* device,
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
  for (int j = 0; j < a.Height(); ++j) std::copy_n(row(a.top + j), a.Width(), &kept[static_cast<size_t>(j) * a.Width()]);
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
    for (int j = 0; j < a.Height(); ++j) ConvertRow(&bgr[static_cast<size_t>(j) * a.Width() * 3], row(a.top + j), a.Width());
    render();
    std::vector<uint32_t>& words = pictures->emplace_back(static_cast<size_t>(device->Width()) * device->Height());
    const unsigned char* out = cairo_image_surface_get_data(frame);
    const int out_stride = cairo_image_surface_get_stride(frame);
    for (int y = 0; y < device->Height(); ++y)
      std::memcpy(&words[static_cast<size_t>(y) * device->Width()], out + y * out_stride,
                  static_cast<size_t>(device->Width()) * 4);
  }
  // The picture as it was, and the kept sharp picture brought back with it.
  for (int j = 0; j < a.Height(); ++j) std::copy_n(&kept[static_cast<size_t>(j) * a.Width()], a.Width(), row(a.top + j));
  render();
  cairo_surface_destroy(frame);
  return true;
}

void DesktopPlatform::DropPutImage() {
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

DesktopPlatform::Placement DesktopPlatform::CurrentPlacement() const {
  // The same in a window and in full screen: the largest picture with its
  // shape kept, in device pixels, so that a whole factor stays whole on a
  // hi-DPI screen too.
  Placement p;
  p.device_scale = std::max(1, gtk_widget_get_scale_factor(area_));
  const int width = gtk_widget_get_allocated_width(area_), height = gtk_widget_get_allocated_height(area_);
  p.fit = FitPicture(width * p.device_scale, height * p.device_scale);
  p.scale = static_cast<double>(p.fit.width_px) / (kScreenWidth * p.device_scale);
  p.scale_y = static_cast<double>(p.fit.height_px) / (kScreenHeight * p.device_scale);
  p.left = static_cast<double>(p.fit.left_px) / p.device_scale;
  p.top = static_cast<double>(p.fit.top_px) / p.device_scale;
  return p;
}

cairo_surface_t* DesktopPlatform::SharpPicture(cairo_t* cr, const Placement& p) {
  const int factor = p.fit.sharp_factor;
  PixelRect stale{0, 0, kScreenWidth, kScreenHeight};
  if (sharp_ && cairo_image_surface_get_width(sharp_) == kScreenWidth * factor) {
    // Only what this draw shows can have changed since the last one: every
    // change queues a draw of its own area. One pixel more on each side,
    // which the smoothing reads.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    stale = Intersect(stale, PixelRect{static_cast<int>(std::floor((x0 - p.left) / p.scale)) - 1,
                                       static_cast<int>(std::floor((y0 - p.top) / p.scale_y)) - 1,
                                       static_cast<int>(std::ceil((x1 - p.left) / p.scale)) + 1,
                                       static_cast<int>(std::ceil((y1 - p.top) / p.scale_y)) + 1});
  } else {
    DropSharpPicture();
    sharp_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth * factor, kScreenHeight * factor);
  }
  if (stale.Empty()) return sharp_;
  cairo_t* sharp = cairo_create(sharp_);
  cairo_rectangle(sharp, stale.left * factor, stale.top * factor, stale.Width() * factor, stale.Height() * factor);
  cairo_clip(sharp);
  cairo_scale(sharp, factor, factor);
  cairo_set_source_surface(sharp, surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(sharp), CAIRO_FILTER_NEAREST);
  cairo_set_operator(sharp, CAIRO_OPERATOR_SOURCE);
  cairo_paint(sharp);
  cairo_destroy(sharp);
  return sharp_;
}

void DesktopPlatform::DropSharpPicture() {
  if (sharp_) cairo_surface_destroy(sharp_);
  sharp_ = nullptr;
}

// A whole factor is drawn straight with nearest neighbour. Otherwise the
// picture is first blown up by the whole part the same way, and only the
// remaining step (less than two) is smoothed: every pixel of the picture
// keeps a sharp core and only its edge is soft, so text stays crisp.
void DesktopPlatform::OnDraw(cairo_t* cr) {
  PaintPicture(cr, CurrentPlacement());
}

void DesktopPlatform::PaintPicture(cairo_t* cr, const Placement& p) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);  // the bars around the picture
  const bool whole = p.fit.Whole();
  // Below 2x there is no whole step to take first: the picture itself is
  // smoothed (and below 1x, on a tiny monitor, only shrunk).
  const bool direct = whole || p.fit.sharp_factor == 1;
  cairo_surface_t* source = direct ? surface_ : SharpPicture(cr, p);
  if (direct) DropSharpPicture();
  const int factor = direct ? 1 : p.fit.sharp_factor;
  cairo_translate(cr, p.left, p.top);
  cairo_scale(cr, p.scale / factor, p.scale_y / factor);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), whole ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // The edge pixels are smoothed against themselves, not against the bars
  // (and pixman's fast paths for smoothing want a padded source).
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, kScreenWidth * factor, kScreenHeight * factor);
  cairo_fill(cr);
}

// --- pointer --------------------------------------------------------------------------

bool DesktopPlatform::ToPictureCoordinates(double x, double y, int* px, int* py) const {
  const Placement p = CurrentPlacement();
  return PicturePixelAt(p.fit, x * p.device_scale, y * p.device_scale, px, py);
}

void DesktopPlatform::PushPointer(MessageKind kind, int x, int y) {
  queue_.Push({kind, x, y, 0});
}

bool DesktopPlatform::OnPointerEvent(const GdkEvent* event) {
  int x = 0, y = 0;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      const GdkEventButton& b = event->button;
      const bool press = event->type == GDK_BUTTON_PRESS;
      // A click on the bars around the picture is no click on the game.
      if (!ToPictureCoordinates(b.x, b.y, &x, &y)) return TRUE;
      if (b.button == GDK_BUTTON_PRIMARY)
        PushPointer(press ? MessageKind::kLButtonDown : MessageKind::kLButtonUp, x, y);
      if (b.button == GDK_BUTTON_SECONDARY) {
        PushPointer(press ? MessageKind::kRButtonDown : MessageKind::kRButtonUp, x, y);
      }
      return TRUE;
    }
    case GDK_MOTION_NOTIFY:
    case GDK_ENTER_NOTIFY: {
      // Moves are reported over the whole area, bars included, as over a
      // client area: a pointer in the bar above the picture is above the
      // picture's top row, and in full screen brings the menu bar back. A
      // drag that leaves the area is not followed. Coming in from the
      // floating menu bar is a move too: X reports no motion for that step.
      const bool entered = event->type == GDK_ENTER_NOTIFY;
      const double mx = entered ? event->crossing.x : event->motion.x;
      const double my = entered ? event->crossing.y : event->motion.y;
      const bool in_area = mx >= 0 && my >= 0 && mx < gtk_widget_get_allocated_width(area_) &&
                           my < gtk_widget_get_allocated_height(area_);
      if (ToPictureCoordinates(mx, my, &x, &y) || in_area) PushPointer(MessageKind::kMouseMove, x, y);
      return TRUE;
    }
    default:
      return FALSE;  // double and triple clicks: their single presses came already
  }
}

bool DesktopPlatform::PointerPosition(int* x, int* y) {
  Touch();  // the round trip may read events into Xlib's queue
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window || !gtk_widget_get_visible(window_)) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  double wx = 0, wy = 0;
  gdk_window_get_device_position_double(window, gdk_seat_get_pointer(seat), &wx, &wy, nullptr);
  return ToPictureCoordinates(wx, wy, x, y);
}

// --- keys -----------------------------------------------------------------------------------

void DesktopPlatform::PushChar(uint32_t unicode) {
  if (unicode < 0x80) {
    queue_.Push({MessageKind::kChar, 0, 0, unicode});
    return;
  }
  // Beyond ASCII the engine speaks Shift-JIS: one message a byte, lead
  // byte first, the way a code-page window receives a double-byte character.
  char utf8[8] = {};
  g_unichar_to_utf8(unicode, utf8);
  const std::string sjis = Sjis(utf8);
  if (sjis == "?") return;  // no Shift-JIS form
  for (unsigned char byte : sjis) queue_.Push({MessageKind::kChar, 0, 0, byte});
}

bool DesktopPlatform::OnKeyPress(const GdkEvent* event) {
  const GdkEventKey& key = event->key;
  switch (key.keyval) {
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      PushChar(0x20);
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      PushChar(0x0D);
      return TRUE;
    default:
      break;
  }
  // Control and Alt combinations stay with the toolkit (menu keys).
  if (key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  const uint32_t unicode = gdk_keyval_to_unicode(key.keyval);
  if (unicode < 0x20 || unicode == 0x7F || !g_unichar_isprint(unicode)) return FALSE;
  PushChar(unicode);
  return TRUE;
}

// --- full screen ------------------------------------------------------------------------------

namespace {

// True when a window manager will act on a full-screen request. Without
// one (a bare X server) the window is placed over the monitor by hand.
bool WindowManagerDoesFullScreen(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_widget_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  }
#endif
  (void)window;
  return true;
}

}  // namespace

bool DesktopPlatform::SetFullScreen(bool on) {
  Touch();
  if (on == full_screen_) return true;
  if (on) {
    EnterFullScreen();
  } else {
    LeaveFullScreen();
  }
  gtk_widget_queue_draw(area_);
  return true;
}

// The menu bar floats over the top of the picture in full screen, so
// showing and hiding it never moves or rescales the picture.
void DesktopPlatform::EnterFullScreen() {
  GtkWindow* window = GTK_WINDOW(window_);
  g_object_ref(menu_bar_);
  gtk_container_remove(GTK_CONTAINER(box_), menu_bar_);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), menu_bar_);
  gtk_widget_set_valign(menu_bar_, GTK_ALIGN_START);
  g_object_unref(menu_bar_);
  full_screen_ = true;
  ForgetDirectTarget();
  emulated_full_screen_ = !WindowManagerDoesFullScreen(window_);
  if (!emulated_full_screen_) {
    gtk_window_fullscreen(window);
    return;
  }
  GdkRectangle monitor{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  GdkMonitor* m =
      gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : gdk_display_get_primary_monitor(display);
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (m) gdk_monitor_get_geometry(m, &monitor);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_move(window, monitor.x, monitor.y);
  gtk_window_resize(window, std::max(monitor.width, kScreenWidth), std::max(monitor.height, kScreenHeight));
}

void DesktopPlatform::LeaveFullScreen() {
  GtkWindow* window = GTK_WINDOW(window_);
  if (emulated_full_screen_) {
    gtk_window_set_keep_above(window, FALSE);
    gtk_window_set_decorated(window, TRUE);
  } else {
    gtk_window_unfullscreen(window);
  }
  g_object_ref(menu_bar_);
  gtk_container_remove(GTK_CONTAINER(overlay_), menu_bar_);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), menu_bar_, 0);
  gtk_widget_set_valign(menu_bar_, GTK_ALIGN_FILL);
  g_object_unref(menu_bar_);
  gtk_widget_set_visible(menu_bar_, menu_visible_);
  full_screen_ = false;
  ForgetDirectTarget();
  emulated_full_screen_ = false;
  settling_ = true;
  // Back to the size and place the window had.
  gtk_window_resize(window, windowed_size_.width, windowed_size_.height + MenuBarHeight());
  if (windowed_position_) gtk_window_move(window, windowed_position_->x, windowed_position_->y);
}

void DesktopPlatform::SetMenuVisible(bool visible) {
  Touch();
  menu_visible_ = visible;
  gtk_widget_set_visible(menu_bar_, visible);
}

}  // namespace velq
