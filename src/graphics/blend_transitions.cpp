// The transitions that blend or sample pixels: cross-fade, mask wipe and
// fade, mosaics.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "core/wait.h"
#include "graphics/blend.h"
#include "graphics/frame_holder.h"
#include "graphics/graphics.h"
#include "graphics/transitions.h"
#include "graphics/window_picture.h"
#include "shell/shell.h"

namespace velq {
namespace {

constexpr size_t kScreenBytes = static_cast<size_t>(kScreenStride) * kScreenHeight;

void ShowArea(Engine& e, const Surface& from, const PixelRect& a) {
  if (&from == &e.graphics.display) return CopyDisplayToWindow(e, a);
  CopyToWindow(e, from, a.left, a.top, a.Width(), a.Height(), a.left, a.top);
  PresentWindow(e, a);
}

}  // namespace

namespace {

// One run of the cross-fade: in each pair of bytes, the byte of the
// frame's parity becomes the blend and the other keeps its value; the pair
// goes to the window picture too (`shown`), so the frame needs no copy of
// its own. Taken a pair at a time as sixteen-bit words (read and written
// through memcpy, as a row may start at any byte), the loop vectorises,
// where picking every other byte did not.
template <int kParity>
void CrossFadeRun(uint8_t* __restrict w, uint8_t* __restrict shown, const uint8_t* __restrict old_px,
                  const uint8_t* __restrict new_px, size_t pairs, uint16_t take) {
  // The pair's first byte is the word's low byte on a little-endian machine.
  constexpr int kShift = (kParity ^ (std::endian::native == std::endian::big ? 1 : 0)) * 8;
  constexpr uint16_t kKept = kShift ? 0x00FF : 0xFF00;
  const auto keep = static_cast<uint16_t>(255 - take);
  for (size_t k = 0; k < pairs; ++k) {
    uint16_t op = 0, np = 0, wp = 0;
    std::memcpy(&op, old_px + 2 * k, 2);
    std::memcpy(&np, new_px + 2 * k, 2);
    std::memcpy(&wp, w + 2 * k, 2);
    const auto o = static_cast<uint16_t>((op >> kShift) & 0xFF), n = static_cast<uint16_t>((np >> kShift) & 0xFF);
    const auto v = static_cast<uint16_t>(static_cast<uint16_t>(o * keep) / uint16_t{255} +
                                         static_cast<uint16_t>(n * take) / uint16_t{255});
    wp = static_cast<uint16_t>((wp & kKept) | (v << kShift));
    std::memcpy(w + 2 * k, &wp, 2);
    std::memcpy(shown + 2 * k, &wp, 2);
  }
}

// Both bytes of each pair at once, the first at `take0` and the second at
// `take1`, with the arithmetic of CrossFadeRun (and, like it, a word at a
// time so the loop vectorises): two frames of the cross-fade in one pass.
void CrossFadePairRun(uint8_t* __restrict w, uint8_t* __restrict shown, const uint8_t* __restrict old_px,
                      const uint8_t* __restrict new_px, size_t pairs, uint16_t take0, uint16_t take1) {
  // The pair's first byte is the word's low byte on a little-endian machine.
  constexpr bool kBig = std::endian::native == std::endian::big;
  const uint16_t take_low = kBig ? take1 : take0, take_high = kBig ? take0 : take1;
  const auto keep_low = static_cast<uint16_t>(255 - take_low), keep_high = static_cast<uint16_t>(255 - take_high);
  for (size_t k = 0; k < pairs; ++k) {
    uint16_t op = 0, np = 0;
    std::memcpy(&op, old_px + 2 * k, 2);
    std::memcpy(&np, new_px + 2 * k, 2);
    const auto ol = static_cast<uint16_t>(op & 0xFF), nl = static_cast<uint16_t>(np & 0xFF);
    const auto oh = static_cast<uint16_t>(op >> 8), nh = static_cast<uint16_t>(np >> 8);
    const auto low = static_cast<uint16_t>(static_cast<uint16_t>(ol * keep_low) / uint16_t{255} +
                                           static_cast<uint16_t>(nl * take_low) / uint16_t{255});
    const auto high = static_cast<uint16_t>(static_cast<uint16_t>(oh * keep_high) / uint16_t{255} +
                                            static_cast<uint16_t>(nh * take_high) / uint16_t{255});
    const auto wp = static_cast<uint16_t>(low | high << 8);
    std::memcpy(w + 2 * k, &wp, 2);
    std::memcpy(shown + 2 * k, &wp, 2);
  }
}

}  // namespace

void CrossFadeFrame(Engine& e, const PixelRect& a, int level, int parity) {
  auto& g = e.graphics;
  WindowPicture& window = e.platform.Picture();
  const auto take = static_cast<uint16_t>(level);
  auto run = parity ? CrossFadeRun<1> : CrossFadeRun<0>;
  // The screen Surfaces and the window picture share one layout (640x480,
  // rows bottom-up, 1,920 bytes a row), so a byte has the same place in each.
  if (a == kScreenRect) {
    run(g.work.MutablePixels().data(), window.pixels.data(), g.display.Pixels().data(), g.screen.Pixels().data(),
        kScreenBytes / 2, take);
    return;
  }
  // A row's last byte is left out of the blend when the row holds an odd
  // count of bytes; the window shows the work Surface's one.
  const size_t pairs = static_cast<size_t>(3 * a.Width()) / 2;
  const bool odd = (3 * a.Width()) % 2 == 1;
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t* w = g.work.Row(y) + a.left * 3;
    uint8_t* shown = window.PixelAt(a.left, y);
    run(w, shown, g.display.Row(y) + a.left * 3, g.screen.Row(y) + a.left * 3, pairs, take);
    if (odd) shown[2 * pairs] = w[2 * pairs];
  }
}

void CrossFadeBoth(Engine& e, const PixelRect& a, int level0, int level1) {
  auto& g = e.graphics;
  WindowPicture& window = e.platform.Picture();
  const auto take0 = static_cast<uint16_t>(level0), take1 = static_cast<uint16_t>(level1);
  if (a == kScreenRect) {
    CrossFadePairRun(g.work.MutablePixels().data(), window.pixels.data(), g.display.Pixels().data(),
                     g.screen.Pixels().data(), kScreenBytes / 2, take0, take1);
    return;
  }
  const size_t pairs = static_cast<size_t>(3 * a.Width()) / 2;
  const bool odd = (3 * a.Width()) % 2 == 1;
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t* w = g.work.Row(y) + a.left * 3;
    uint8_t* shown = window.PixelAt(a.left, y);
    CrossFadePairRun(w, shown, g.display.Row(y) + a.left * 3, g.screen.Row(y) + a.left * 3, pairs, take0, take1);
    if (odd) shown[2 * pairs] = w[2 * pairs];
  }
}

namespace {

// Loads the mask picture and repeats its first cell over the work Surface.
// Only a mask pixel's blue byte counts; it is written to all three bytes so
// the fade finds every byte's weight beside it.
void TileMask(Engine& e, std::string_view mask_name) {
  Surface mask;
  LoadTaggedImage(e, mask, mask_name);
  const int c = std::max(mask.CellWidth(), 1), h = std::max<int>(mask.height, 1);
  Surface& work = e.graphics.work;
  constexpr size_t kRowBytes = static_cast<size_t>(kScreenWidth) * 3;
  const size_t cell_bytes = static_cast<size_t>(std::min(c, kScreenWidth)) * 3;
  // Each of the first h rows is its cell's row once, then doubled until
  // the screen is wide; every row after them is the one h rows above. A
  // mask is loaded for each transition, so the tiling is whole runs of
  // bytes, not one pixel at a time.
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* w = work.Row(y);
    if (y >= h) {
      std::memcpy(w, work.Row(y - h), kRowBytes);
      continue;
    }
    for (size_t x = 0; x < cell_bytes; x += 3) {
      mask.ColorAt(static_cast<int>(x / 3), y, w + x);
      w[x + 1] = w[x + 2] = w[x];
    }
    for (size_t filled = cell_bytes; filled < kRowBytes; filled *= 2)
      std::memcpy(w + filled, w, std::min(filled, kRowBytes - filled));
  }
}

// Paces the level-driven transitions: the level follows the time since the
// first frame, so the whole transition lasts its duration however long a
// frame takes; slow frames skip levels, fast ones wait for the next level.
// On a display that paces frames, each frame is worked out when the screen
// can show it, at the level of that moment; the last level comes no later
// than the nominal end, so the transition ends on time on the new picture.
// Not one RunWait: the caller works out each frame between two calls, and
// the message each step begins with is taken with PumpOneMessage, whose
// empty take counts a millisecond on the virtual clock, as the timings of
// headless runs expect. The waiting itself is PauseUntil (a RunWait) and
// AwaitFrame.
class LevelPacer {
 public:
  LevelPacer(Engine& e, int32_t duration_ms, int first, int last)
      : e_(e), start_ms_(e.platform.NowMs()), duration_ms_(duration_ms), first_(first), last_(last) {}

  // Handles one message, waits until the following level is due and
  // returns it (at least one more than `level`, at most the last).
  int Next(int level) {
    PumpOneMessage(e_);
    if (duration_ms_ <= 0) return last_;
    if (e_.platform.PacesFrames()) AwaitFrame(e_, start_ms_ + static_cast<uint32_t>(duration_ms_));
    const int64_t by_time = LevelAt(e_.platform.NowMs());
    const int next = static_cast<int>(std::min<int64_t>(last_, std::max<int64_t>(level + 1, by_time)));
    PauseUntil(e_, DueMs(next));
    return next;
  }

 private:
  int64_t LevelAt(uint32_t now_ms) const {
    return first_ + static_cast<int64_t>(now_ms - start_ms_) * (last_ - first_) / duration_ms_;
  }
  uint32_t DueMs(int level) const {
    return start_ms_ + static_cast<uint32_t>((level - first_) * static_cast<int64_t>(duration_ms_) / (last_ - first_));
  }

  Engine& e_;
  uint32_t start_ms_;
  int32_t duration_ms_;
  int first_, last_;
};

}  // namespace

void RunCrossFade(Engine& e, const PixelRect& a, int32_t duration_ms) {
  // Without a length there is nothing to fade through: the common end shows
  // the new picture at once.
  if (duration_ms <= 0 || a.Empty()) return;
  auto& g = e.graphics;
  g.work.CopyPixels(g.display);
  int level = 1, parity = 0;
  // The level the bytes of each parity hold in the frame shown and in the
  // one drawn last (0: the old picture, which a blend at level 0 gives).
  // A frame sets one parity, so the frames in between need not be drawn:
  // the last two alone make the frame shown.
  int shown[2] = {0, 0}, drawn[2] = {0, 0};
  FrameHolder frames(e, [&] {
    if (shown[0] != drawn[0] && shown[1] != drawn[1])
      CrossFadeBoth(e, a, shown[0], shown[1]);
    else
      CrossFadeFrame(e, a, shown[parity], parity);
    drawn[0] = shown[0], drawn[1] = shown[1];
    PresentWindow(e, a);
  });
  LevelPacer pacer(e, duration_ms, 1, 255);
  while (true) {
    parity ^= 1;
    shown[parity] = level;
    frames.Show();
    if (level == 255) break;
    level = pacer.Next(level);
  }
  frames.Flush();
}

void RunMaskWipe(Engine& e, const PixelRect& a, int32_t duration_ms, std::string_view mask) {
  TileMask(e, mask);
  auto& g = e.graphics;
  // A pixel turns new once the level reaches its mask value, and only
  // once, so one pass at the level shown does what every pass before it
  // would have done.
  int shown = 0;
  FrameHolder frames(e, [&] {
    for (int y = a.top; y < a.bottom; ++y) {
      uint8_t* w = g.work.Row(y) + a.left * 3;
      const uint8_t* s = g.screen.Row(y) + a.left * 3;
      uint8_t* o = g.display.Row(y) + a.left * 3;
      for (int x = 0; x < a.Width(); ++x, w += 3, s += 3, o += 3) {
        if (w[0] > shown) continue;
        o[0] = s[0], o[1] = s[1], o[2] = s[2];
        w[0] = 255;
      }
    }
    ShowArea(e, g.display, a);
  });
  LevelPacer pacer(e, duration_ms, 1, 255);
  for (int level = 1; level < 255; level = pacer.Next(level)) {
    shown = level;
    frames.Show();
  }
  frames.Flush();
}

void RunMaskFade(Engine& e, const PixelRect& a, int32_t duration_ms, std::string_view mask) {
  TileMask(e, mask);
  auto& g = e.graphics;
  // Copied in one piece: the vector's own copy goes byte by byte with this
  // allocator, a pass the fuzz build's checks make costly.
  PixelBuffer old_picture(g.display.Pixels().size());
  std::memcpy(old_picture.data(), g.display.Pixels().data(), old_picture.size());
  // Each frame is worked out from the old and new pictures alone.
  int shown = 0;
  FrameHolder frames(e, [&] {
    MaskFadeFrame(e, a, shown, old_picture);
    ShowArea(e, g.display, a);
  });
  LevelPacer pacer(e, duration_ms, 1, 512);
  for (int level = 1; level < 512; level = pacer.Next(level)) {
    shown = level;
    frames.Show();
  }
  frames.Flush();
}

void MaskFadeFrame(Engine& e, const PixelRect& a, int level, const PixelBuffer& old_picture) {
  auto& g = e.graphics;
  const size_t stride = static_cast<size_t>(g.display.Stride());
  const size_t bytes = static_cast<size_t>(a.Width()) * 3;
  const auto lv = static_cast<int16_t>(level);
  for (int y = a.top; y < a.bottom; ++y) {
    const size_t row_at = static_cast<size_t>(kScreenHeight - 1 - y) * stride + a.left * 3;
    const uint8_t* __restrict w = g.work.Pixels().data() + row_at;
    const uint8_t* __restrict s = g.screen.Pixels().data() + row_at;
    const uint8_t* __restrict old_px = old_picture.data() + row_at;
    uint8_t* __restrict o = g.display.MutablePixels().data() + row_at;
    // A byte's weight of the new picture: 0 until the level passes its
    // mask value, 255 once it is done. Weight 0 writes the old pixel back
    // (untouched so far) and 255 the new one, so no pixel needs a flag.
    for (size_t k = 0; k < bytes; ++k) {
      const auto f = static_cast<uint8_t>(std::clamp<int16_t>(static_cast<int16_t>(lv - w[k]), 0, 255));
      o[k] = static_cast<uint8_t>(MulByte(old_px[k], static_cast<uint8_t>(255 - f)) + MulByte(s[k], f));
    }
  }
}

namespace {

// Fills every b x b block of `dst` with the colour `src` has at the block's
// bottom-left pixel (the first pixel of the block in memory).
void MosaicFrame(Surface& dst, const Surface& src, int b) {
  for (int top = 0; top < kScreenHeight; top += b) {
    const int bottom = std::min(top + b, kScreenHeight);
    for (int left = 0; left < kScreenWidth; left += b) {
      const uint8_t* c = src.Row(bottom - 1) + left * 3;
      const uint8_t color[3] = {c[0], c[1], c[2]};
      const int right = std::min(left + b, kScreenWidth);
      for (int y = top; y < bottom; ++y) {
        uint8_t* p = dst.Row(y) + left * 3;
        for (int x = left; x < right; ++x, p += 3) std::memcpy(p, color, 3);
      }
    }
  }
}

void ShowWhole(Engine& e, const Surface& s) {
  if (&s == &e.graphics.display) return CopyDisplayToWindow(e, kScreenRect);
  CopyToWindow(e, s, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
  PresentWindow(e, kScreenRect);
}

}  // namespace

void RunMosaicOut(Engine& e, int32_t duration_ms) {
  auto& g = e.graphics;
  const int32_t d = duration_ms / 10;
  g.work.CopyPixels(g.display);
  // A frame is worked out from the old picture alone.
  int shown = 0;
  FrameHolder frames(e, [&] {
    MosaicFrame(g.display, g.work, shown);
    ShowWhole(e, g.display);
  });
  for (int b : {5, 10, 20, 40, 80, 160}) {
    const uint32_t start = e.platform.NowMs();
    shown = b;
    frames.Show();
    EndStep(e, start, d);
  }
  frames.Flush();
  PauseFor(e, g.effect_blank_ms);
  AddDirty(e, kScreenRect);
}

void RunMosaicIn(Engine& e, int32_t duration_ms) {
  auto& g = e.graphics;
  const int32_t d = duration_ms / 10;
  int shown = 0;
  FrameHolder frames(e, [&] {
    MosaicFrame(g.display, g.screen, shown);
    ShowWhole(e, g.display);
  });
  for (int b : {160, 80, 40, 20, 10, 5}) {
    const uint32_t start = e.platform.NowMs();
    shown = b;
    frames.Show();
    EndStep(e, start, d);
  }
  frames.Flush();
}

}  // namespace velq
