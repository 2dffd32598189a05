// The window picture on the screen, the toolkit's way: the picture's xRGB
// copy, its placement in the drawing area, and the draws served from it.
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include "platform/desktop/desktop_presenter.h"

namespace velq {
namespace {

Presenter* Owner(gpointer data) {
  return static_cast<Presenter*>(data);
}

gboolean OnDrawSignal(GtkWidget*, cairo_t* cr, gpointer data) {
  Owner(data)->OnDraw(cr);
  return TRUE;
}

void OnAreaAllocateSignal(GtkWidget*, GdkRectangle*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
}

gboolean OnConfigureSignal(GtkWidget*, GdkEvent*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
  return FALSE;  // the toolkit lays the window out as usual
}

// The area shown or hidden, or its scale factor changed.
void OnAreaChangedSignal(GtkWidget*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
}
void OnAreaNotifySignal(GObject*, GParamSpec*, gpointer data) {
  Owner(data)->ForgetDirectTarget();
}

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

}  // namespace

Presenter::Presenter(GtkWidget* window, GtkWidget* area, DesktopLoop& loop) : area_(area), loop_(loop) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  ConvertToSurface({0, 0, kScreenWidth, kScreenHeight});
  GiveBackPicture();
  WatchLayout(window);
}

Presenter::~Presenter() {
  ReleaseWindow();
  DropSharpPicture();
  cairo_surface_destroy(surface_);
}

void Presenter::WatchLayout(GtkWidget* window) {
  g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigureSignal), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(OnAreaAllocateSignal), this);
  g_signal_connect(area_, "map", G_CALLBACK(OnAreaChangedSignal), this);
  g_signal_connect(area_, "unmap", G_CALLBACK(OnAreaChangedSignal), this);
  g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(OnAreaNotifySignal), this);
  g_signal_connect(area_, "draw", G_CALLBACK(OnDrawSignal), this);
}

void ConvertPictureRow(const uint8_t* src, uint32_t* dst, int count) {
#if defined(__x86_64__)
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) return ConvertRowShuffled(src, dst, count);
#endif
  ConvertRowWords(src, dst, count);
}

void Presenter::ConvertToSurface(const PixelRect& area) {
  const PixelRect a = Intersect(area, kScreenRect);
  if (!a.Empty()) ConvertRows(a, picture_.PixelAt(a.left, a.top), -kScreenStride);
}

void Presenter::ConvertRows(const PixelRect& a, const uint8_t* top_left, ptrdiff_t row_step) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = a.top; y < a.bottom; ++y, top_left += row_step)
    ConvertPictureRow(top_left, reinterpret_cast<uint32_t*>(data + y * stride) + a.left, a.Width());
  cairo_surface_mark_dirty_rectangle(surface_, a.left, a.top, a.Width(), a.Height());
}

void Presenter::GiveBackPicture() {
  if (picture_given_back_) return;
  picture_given_back_ = true;
  // Only whole pages inside the buffer; the bytes at its ends stay, and
  // are written over when the picture is made again.
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(picture_.pixels.data());
  const uintptr_t from = (begin + page - 1) & ~(page - 1), to = (begin + picture_.pixels.size()) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void Presenter::TakeBackPicture() {
  if (!picture_given_back_) return;
  picture_given_back_ = false;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto* words = reinterpret_cast<const uint32_t*>(data + y * stride);
    uint8_t* p = picture_.PixelAt(0, y);
    for (int x = 0; x < kScreenWidth; ++x, p += 3)
      p[0] = words[x] & 0xFF, p[1] = (words[x] >> 8) & 0xFF, p[2] = (words[x] >> 16) & 0xFF;
  }
}

void Presenter::Present(const PixelRect& area) {
  // Given back, the picture has not been drawn on since: the words show it.
  if (!picture_given_back_) ConvertToSurface(area);
  Show(area);
}

void Presenter::PresentCopy(const uint8_t* pixels, const PixelRect& area) {
  const PixelRect a = Intersect(area, kScreenRect);
  if (a.Empty()) return;
  if (a == kScreenRect) {
    GiveBackPicture();
  } else if (!picture_given_back_) {
    for (int y = a.top; y < a.bottom; ++y)
      std::memcpy(picture_.PixelAt(a.left, y), pixels + (kScreenHeight - 1 - y) * kScreenStride + a.left * 3,
                  static_cast<size_t>(a.Width()) * 3);
  }
  ConvertRows(a, pixels + (kScreenHeight - 1 - a.top) * kScreenStride + a.left * 3, -kScreenStride);
  Show(a);
}

void Presenter::Show(const PixelRect& area) {
  // Frames shown ahead over this area would hide what is shown now.
  const bool covers_ahead = !Intersect(area, ahead_area_).Empty();
  if (PresentDirectly(area)) {
    if (covers_ahead) DropFramesAhead();
    return;
  }
  if (covers_ahead) DropFramesAhead();
  loop_.Touch();
  const Placement p = CurrentPlacement();
  // One pixel of margin: a scaled picture is filtered across the edge.
  const int margin = p.scale == 1.0 ? 0 : 1;
  const int x0 = static_cast<int>(std::floor(p.left + area.left * p.scale)) - margin;
  const int y0 = static_cast<int>(std::floor(p.top + area.top * p.scale)) - margin;
  const int x1 = static_cast<int>(std::ceil(p.left + area.right * p.scale)) + margin;
  const int y1 = static_cast<int>(std::ceil(p.top + area.bottom * p.scale)) + margin;
  if (x1 > x0 && y1 > y0) gtk_widget_queue_draw_area(area_, x0, y0, x1 - x0, y1 - y0);
}

Presenter::Placement Presenter::CurrentPlacement() const {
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

cairo_surface_t* Presenter::SharpPicture(cairo_t* cr, const Placement& p) {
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

void Presenter::DropSharpPicture() {
  if (sharp_) cairo_surface_destroy(sharp_);
  sharp_ = nullptr;
}

// A whole factor is drawn straight with nearest neighbour. Otherwise the
// picture is first blown up by the whole part the same way, and only the
// remaining step (less than two) is smoothed: every pixel of the picture
// keeps a sharp core and only its edge is soft, so text stays crisp.
void Presenter::OnDraw(cairo_t* cr) {
  MoveToSharedMemory();
  PaintPicture(cr, CurrentPlacement());
}

// Once the window exists, the picture's words move to an image the toolkit
// makes for it: on X, memory the server shares, which a paint sends from
// as it is. A plain image is copied into such memory at each paint, and
// the copy is kept: the same 1.2 MB twice, the whole run.
void Presenter::MoveToSharedMemory() {
  if (move_tried_) return;
  move_tried_ = true;
  GdkWindow* window = gtk_widget_get_window(area_);
  if (!window) return;
  cairo_surface_t* shared =
      gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight, 1);
  if (!shared || cairo_surface_status(shared) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(shared) != CAIRO_SURFACE_TYPE_IMAGE || !cairo_image_surface_get_data(shared)) {
    if (shared) cairo_surface_destroy(shared);
    return;
  }
  cairo_surface_flush(surface_);
  cairo_surface_flush(shared);
  const unsigned char* from = cairo_image_surface_get_data(surface_);
  unsigned char* to = cairo_image_surface_get_data(shared);
  const int from_stride = cairo_image_surface_get_stride(surface_), to_stride = cairo_image_surface_get_stride(shared);
  for (int y = 0; y < kScreenHeight; ++y)
    std::memcpy(to + y * to_stride, from + y * from_stride, static_cast<size_t>(kScreenWidth) * 4);
  cairo_surface_mark_dirty(shared);
  // The direct path's X image points into the old words: it is made again.
  DropPutImage();
  cairo_surface_destroy(surface_);
  surface_ = shared;
}

void Presenter::PaintPicture(cairo_t* cr, const Placement& p) {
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

bool Presenter::ToPicture(double x, double y, int* px, int* py) const {
  const Placement p = CurrentPlacement();
  return PicturePixelAt(p.fit, x * p.device_scale, y * p.device_scale, px, py);
}

}  // namespace velq
