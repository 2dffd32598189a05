// RunEffect and the transitions that move strips of the picture.
#include <algorithm>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/wait.h"
#include "graphics/frame_holder.h"
#include "graphics/graphics.h"
#include "graphics/transitions.h"
#include "graphics/window_picture.h"

namespace velq {
namespace {

// The transition's area on the screen. The first column and row are held
// on the screen even when the whole area lies past its right or bottom
// edge, so such an area shows the screen's last column or row.
PixelRect ReadArea(const PixelRect* area) {
  const PixelRect in = area ? *area : kScreenRect;
  const int l = std::clamp(in.left, 0, kScreenWidth - 1), t = std::clamp(in.top, 0, kScreenHeight - 1);
  // The size is measured from the clamped corner: an area from 700 to 800 on a 640 pixel wide
  // screen gets l = 639 and w = 640 - 639 = 1. A right edge at or before l gives an empty area.
  // The sum is 64-bit because an edge near the lowest int would overflow.
  const int64_t w = std::clamp<int64_t>(int64_t{std::min(in.right, kScreenWidth)} - l, 0, kScreenWidth);
  const int64_t h = std::clamp<int64_t>(int64_t{std::min(in.bottom, kScreenHeight)} - t, 0, kScreenHeight);
  return PixelRect::At(l, t, static_cast<int>(w), static_cast<int>(h));
}

void CopyColumn(Engine& e, const PixelRect& a, int x) {
  CopyToWindow(e, e.graphics.screen, x, a.top, 1, a.Height(), x, a.top);
}
void CopyRow(Engine& e, const PixelRect& a, int y) {
  CopyToWindow(e, e.graphics.screen, a.left, y, a.Width(), 1, a.left, y);
}

// Makes display equal to the screen Surface inside the area, then redraws the window from display,
// which is why the row copy must come first. Effect 1 goes on without the pause.
void CommonEnd(Engine& e, int number, const PixelRect& a) {
  auto& g = e.graphics;
  for (int y = a.top; y < a.bottom; ++y)
    std::copy_n(g.screen.Row(y) + a.left * 3, static_cast<size_t>(a.Width()) * 3, g.display.Row(y) + a.left * 3);
  CopyDisplayToWindow(e, a);
  if (number != 1) PauseFor(e, g.effect_blank_ms);
}

}  // namespace

// Step i copies columns (or rows) i, i + 16, i + 32 and so on from the area's edge, so 16 steps
// copy each one once. With 1000 ms a step lasts 62. An empty area draws nothing but still takes
// its time.
void RunBlinds(Engine& e, const PixelRect& a, int32_t duration_ms, bool columns, bool reverse) {
  const int32_t d = duration_ms / 16;
  for (int step = 0; step < 16; ++step) {
    const int i = reverse ? 15 - step : step;
    const uint32_t start = e.platform.NowMs();
    if (!a.Empty()) {
      if (columns)
        for (int x = a.left + i; x < a.right; x += 16) CopyColumn(e, a, x);
      else
        for (int y = a.top + i; y < a.bottom; y += 16) CopyRow(e, a, y);
      PresentWindow(e, a);
    }
    EndStep(e, start, d);
  }
}

void RunComb(Engine& e, const PixelRect& a, int32_t duration_ms, bool columns, bool reverse) {
  // Columns: 49 steps over 0..1152 (or 1169..17); rows: 43 over 0..1008.
  const int steps = columns ? 49 : 43;
  const int32_t d = duration_ms / (steps - 1);
  const int first = reverse ? (columns ? 1169 : 1009) : 0;
  const int delta = reverse ? -24 : 24;
  for (int n = 0; n < steps; ++n) {
    const int s = first + n * delta;
    const uint32_t start = e.platform.NowMs();
    if (!a.Empty()) {
      // The 24 teeth lie 23 apart and the front moves 24 a step, so each column is hit once: going
      // forward, column x by tooth k = x % 24 at step x / 24 + k. Column 50 comes at step 4 with k
      // = 2, as 96 - 46 = 50. The last is column 623, at step 25 + 23 = 48, hence 49 steps.
      for (int k = 0; k < 24; ++k) {
        const int v = s - 23 * k;
        if (columns && v >= a.left && v < a.right) CopyColumn(e, a, v);
        if (!columns && v >= a.top && v < a.bottom) CopyRow(e, a, v);
      }
      PresentWindow(e, a);
    }
    EndStep(e, start, d);
  }
}

void RunScroll(Engine& e, int32_t duration_ms, int number) {
  const int32_t d = duration_ms / 80;
  const Surface& screen = e.graphics.screen;
  // Step n moves the window picture on by one strip and brings strip n of
  // the new picture in behind it. The strips that came in stay side by
  // side, so the steps from the one drawn last (`drawn`) to the one shown
  // are one move by all their strips and one copy of them all.
  int shown = -1, drawn = -1;
  FrameHolder frames(e, [&] {
    const int k = shown - drawn, first = drawn + 1;
    switch (number) {
      case 11:  // in from the left: the strip at the screen's right end enters first
        ScrollWindow(e, 8 * k, 0);
        CopyToWindow(e, screen, 632 - 8 * shown, 0, 8 * k, kScreenHeight, 0, 0);
        break;
      case 12:
        ScrollWindow(e, -8 * k, 0);
        CopyToWindow(e, screen, 8 * first, 0, 8 * k, kScreenHeight, kScreenWidth - 8 * k, 0);
        break;
      case 13:
        ScrollWindow(e, 0, 6 * k);
        CopyToWindow(e, screen, 0, 474 - 6 * shown, kScreenWidth, 6 * k, 0, 0);
        break;
      default:
        ScrollWindow(e, 0, -6 * k);
        CopyToWindow(e, screen, 0, 6 * first, kScreenWidth, 6 * k, 0, kScreenHeight - 6 * k);
        break;
    }
    drawn = shown;
    PresentWindow(e, kScreenRect);
  });
  for (int n = 0; n < 80; ++n) {
    const uint32_t start = e.platform.NowMs();
    shown = n;
    frames.Show();
    EndStep(e, start, d);
  }
  frames.Flush();
}

void RunEffect(Engine& e, int number, int duration_ms, std::string_view mask, const PixelRect* area) {
  if (number == -1) FatalError(e, Sjis(kErrorTitle), Sjis("未定義のエフェクトを使いました"));
  if (number == 0) return;
  EnsureScreenSurfaces(e);
  const PixelRect a = ReadArea(area);
  e.graphics.dirty = PixelRect{};
  // Mosaic out ends on its last coarse frame rather than the new picture,
  // so it runs whole.
  if (e.platform.SkipsFrames() && number != 16) {
    PauseFor(e, duration_ms);
    CommonEnd(e, number, a);
    return;
  }
  switch (number) {
    case 1:
      break;
    case 2:
    case 3:
      RunBlinds(e, a, duration_ms, true, number == 3);
      break;
    case 4:
    case 5:
      RunBlinds(e, a, duration_ms, false, number == 5);
      break;
    case 6:
    case 7:
      RunComb(e, a, duration_ms, true, number == 7);
      break;
    case 8:
    case 9:
      RunComb(e, a, duration_ms, false, number == 9);
      break;
    case 10:
      RunCrossFade(e, a, duration_ms);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      RunScroll(e, duration_ms, number);
      break;
    case 15:
      RunMaskWipe(e, a, duration_ms, mask);
      break;
    case 16:
      RunMosaicOut(e, duration_ms);
      return;
    case 17:
      RunMosaicIn(e, duration_ms);
      break;
    case 18:
      RunMaskFade(e, a, duration_ms, mask);
      break;
    default:
      FatalError(e, Sjis(kErrorTitle), Sjis("不正なエフェクト番号です。EFFECT命令をチェックしてください。"));
  }
  CommonEnd(e, number, a);
}

}  // namespace velq

namespace velq {

void PrepareTextWindowForPicture(Engine& e, WindowErase erase) {
  TextState& ts = e.text;
  if (ts.text_window_shown != 1) return;
  if (erase == WindowErase::kAsSet && !ts.erase_on_picture_change) return;
  ts.text_in_composition = false;
  ts.text_window_shown = false;
  const TextWindow& w = ts.window;
  AddDirty(e, w.Rect());
  ComposeScreen(e, e.graphics.dirty);
  const PixelRect area = e.graphics.dirty;
  RunEffect(e, ts.window_effect, ts.window_effect_ms, ts.window_effect_mask, &area);
}

}  // namespace velq
