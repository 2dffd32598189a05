// The text window as a whole: page and row bookkeeping, showing it, and the
// history store the lookback reads.
#include <algorithm>

#include "core/engine.h"
#include "core/fatal.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "text/text.h"

namespace velq {
namespace {

// The window rectangle widened by the two pixels the shadow may reach,
// kept on the screen.
PixelRect WindowArea(const TextWindow& w) {
  auto edge = [](int64_t v, int size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1)); };
  return PixelRect::FromInclusive(edge(w.left, kScreenWidth), edge(w.top, kScreenHeight),
                                  edge(int64_t{w.right} + 2, kScreenWidth), edge(int64_t{w.bottom} + 2, kScreenHeight));
}

void ClearLayer(Engine& e) {
  EnsureTextSurfaces(e);
  e.text.text_layer.Fill(kScreenRect, 0, 0, 0);
  std::fill(e.text.coverage_mask.begin(), e.text.coverage_mask.end(), 0);
}

}  // namespace

void EnsureTextSurfaces(Engine& e) {
  Surface& layer = e.text.text_layer;
  if (layer.width != kScreenWidth || layer.height != kScreenHeight || layer.bits_per_pixel != 24)
    layer.Create(kScreenWidth, kScreenHeight, 24);
  e.text.coverage_mask.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  EnsureGlyphBuffer(e, e.text.window.char_width, e.text.window.char_height);
}

void EnsureGlyphBuffer(Engine& e, int32_t char_width, int32_t char_height) {
  Surface& glyphs = e.text.glyph_buffer;
  // A cell larger than the screen never passes the window check, so the
  // buffer never needs to be larger than three screens.
  const int need_w = static_cast<int>(std::clamp<int64_t>(3 * int64_t{char_width} + 2, 128, 3 * kScreenWidth + 2));
  const int need_h = static_cast<int>(std::clamp<int64_t>(3 * int64_t{char_height}, 128, 3 * kScreenHeight));
  if (glyphs.bits_per_pixel != 24 || glyphs.width < need_w || glyphs.height < need_h)
    glyphs.Create(std::max(need_w, glyphs.width), std::max(need_h, glyphs.height), 24);
}

void NewLine(Engine& e) {
  CommitSnapshot(e);
  AppendHistoryLineMark(e);
  e.text.cursor.column = 0;
  ++e.text.cursor.row;
  if (e.text.cursor.row == e.text.window.rows)
    FatalError(e, Sjis(kErrorTitle), Sjis("文字が枠をはみ出してしまいました。"));
}

void ClearTextPage(Engine& e) {
  TextState& t = e.text;
  t.cursor = TextCursor{};
  ClearLayer(e);
  t.current_face = t.selected_face;
  if (!t.text_window_shown) return;
  t.text_in_composition = false;
  const PixelRect area = WindowArea(t.window);
  ComposeScreen(e, area);
  DrawWindowBackground(e, t.window.Rect(), e.graphics.screen);
  RunEffect(e, 1, 0, "", &area);
  t.text_window_shown = true;
  t.text_in_composition = true;
}

void ShowTextWindow(Engine& e) {
  TextState& t = e.text;
  t.text_in_composition = true;
  ComposeScreen(e);
  const PixelRect area = WindowArea(t.window);
  RunEffect(e, t.window_effect, t.window_effect_ms, t.window_effect_mask, &area);
}

void AppendHistoryCell(Engine& e, char first, char second) {
  TextHistory& h = e.text.history;
  h.bytes.push_back(first);
  h.bytes.push_back(second);
  if (h.bytes.size() > kTextHistoryCapacity - 1) ClearHistory(e);
}

void AppendHistoryLineMark(Engine& e) {
  TextHistory& h = e.text.history;
  // A full store starts over rather than growing past its size.
  if (h.bytes.size() >= kTextHistoryCapacity) ClearHistory(e);
  h.bytes.push_back('\n');
}

void AppendHistoryPageMark(Engine& e) {
  TextHistory& h = e.text.history;
  if (h.bytes.size() >= kTextHistoryCapacity) ClearHistory(e);
  h.bytes.push_back('\\');
  if (++h.page_count <= kTextHistoryPages) return;
  // Drop the oldest page: everything up to and including the first page
  // mark, stepping over double-byte characters whose second byte is 0x5C.
  size_t i = 0;
  while (i < h.bytes.size()) {
    if (IsSjisLead(static_cast<unsigned char>(h.bytes[i]))) {
      i += 2;
    } else if (h.bytes[i] == '\\') {
      break;
    } else {
      ++i;
    }
  }
  h.bytes.erase(0, std::min(i + 1, h.bytes.size()));
  h.page_count = kTextHistoryPages;
}

void ClearHistory(Engine& e) {
  e.text.history.bytes.clear();
  e.text.history.page_count = 0;
}

}  // namespace velq
