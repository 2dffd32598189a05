/*
 * Turns an arrow key into the index of the next button to highlight. LayOutButtons clips the
 * buttons to the screen and paints their indices into a map of pixel owners; a button is pointable
 * if it still owns a pixel at the end. NextButton works from that layout alone, scoring the
 * candidates by the offsets between middles. Indices are the ButtonTable's throughout, so a layout
 * must be worked out again once the table changes.
 */
#include "graphics/button_navigation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/platform.h"

namespace velq {
namespace {

// Twice the middle of a rectangle, so that halves stay whole.
struct Middle2 {
  int64_t x, y;
};

Middle2 MiddleOf(const PixelRect& r) {
  // Edges 10 and 21 give 31, where halving would lose the .5.
  return {int64_t{r.left} + r.right, int64_t{r.top} + r.bottom};
}

// Reading order: top, then left, then definition order.
bool ReadsBefore(const ButtonLayout& layout, int a, int b) {
  const PixelRect& ra = layout.area[static_cast<size_t>(a)];
  const PixelRect& rb = layout.area[static_cast<size_t>(b)];
  if (ra.top != rb.top) return ra.top < rb.top;
  return std::pair(ra.left, a) < std::pair(rb.left, b);
}

int FirstOrLast(const ButtonLayout& layout, bool first) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(layout.area.size()); ++i) {
    if (!layout.pointable[static_cast<size_t>(i)]) continue;
    // Two different indices never tie in ReadsBefore, so a false result means `i` reads later,
    // which is what the search for the last one wants.
    if (found < 0 || ReadsBefore(layout, i, found) == first) found = i;
  }
  return found;
}

int64_t Magnitude(int64_t v) {
  return v < 0 ? -v : v;
}

// How far `to` lies along the arrow from `from` and how far across it.
void Offsets(Control arrow, Middle2 from, Middle2 to, int64_t* along, int64_t* across) {
  const int64_t dx = to.x - from.x, dy = to.y - from.y;
  switch (arrow) {
    case Control::kLeft:
      *along = -dx, *across = Magnitude(dy);
      return;
    case Control::kRight:
      *along = dx, *across = Magnitude(dy);
      return;
    case Control::kUp:
      *along = -dy, *across = Magnitude(dx);
      return;
    // Down, and any control that is not an arrow.
    default:
      *along = dy, *across = Magnitude(dx);
      return;
  }
}

}  // namespace

ButtonLayout LayOutButtons(const ButtonTable& table) {
  ButtonLayout layout;
  const auto count = static_cast<size_t>(table.count);
  const PixelRect screen{0, 0, kScreenWidth, kScreenHeight};
  // Each pixel belongs to the last button defined over it, as the pointer
  // finds them.
  std::vector<int16_t> owner(static_cast<size_t>(kScreenWidth) * kScreenHeight, -1);
  for (size_t i = 0; i < count; ++i) {
    const Button& b = table.buttons[i];
    const PixelRect r = Intersect(PixelRect::At(b.x, b.y, b.width, b.height), screen);
    // A button off the screen keeps an empty entry, so that indices still match the table.
    layout.area.push_back(r.Empty() ? PixelRect{} : r);
    for (int y = r.top; y < r.bottom; ++y)
      std::fill_n(owner.begin() + static_cast<ptrdiff_t>(y) * kScreenWidth + r.left, r.Width(),
                  static_cast<int16_t>(i));
  }
  layout.pointable.assign(count, false);
  for (const int16_t o : owner)
    if (o >= 0) layout.pointable[static_cast<size_t>(o)] = true;
  return layout;
}

int NextButton(const ButtonLayout& layout, int lit, Control arrow) {
  const bool forward = arrow == Control::kDown || arrow == Control::kRight;
  // With nothing lit and nothing pointable this gives -1; an index past the end comes back
  // unchanged.
  if (lit < 0 || static_cast<size_t>(lit) >= layout.area.size()) return lit < 0 ? FirstOrLast(layout, forward) : lit;
  const Middle2 from = MiddleOf(layout.area[static_cast<size_t>(lit)]);
  int best = lit;
  int64_t best_score = 0, best_across = 0;
  for (int i = 0; i < static_cast<int>(layout.area.size()); ++i) {
    if (i == lit || !layout.pointable[static_cast<size_t>(i)]) continue;
    int64_t along = 0, across = 0;
    Offsets(arrow, from, MiddleOf(layout.area[static_cast<size_t>(i)]), &along, &across);
    // The first test also drops a button with the same middle, whose 0 and 0 would pass the
    // second.
    if (along <= 0 || across > along) continue;
    const int64_t score = along + 2 * across;
    // For Right, doubled offsets (40, 30) score 100 and lose to (80, 0) with 80. Equal scores go
    // to the smaller `across`, then to the button defined first.
    if (best == lit || std::pair(score, across) < std::pair(best_score, best_across)) {
      best = i;
      best_score = score;
      best_across = across;
    }
  }
  return best;
}

}  // namespace velq
