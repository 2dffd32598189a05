// Working out which parts of the layers a composition can leave out.
#include "graphics/compose_plan.h"

#include <algorithm>

namespace velq {
namespace {

// Below this many drawn pixels a picture is drawn whole (about 128 x 128).
constexpr int64_t kPlannedMinPixels = 16384;

// The columns of one screen row hidden so far by pictures above, as sorted
// spans that neither overlap nor touch.
class RowCover {
 public:
  void Clear() { covered_.clear(); }
  // Appends the parts of [from, to) of row y not hidden.
  void AppendUncovered(int y, int from, int to, std::vector<RowPiece>* out) const {
    for (const ColumnSpan& c : covered_) {
      if (c.end <= from) continue;
      if (c.start >= to) break;
      if (c.start > from) out->push_back(RowPiece{y, from, c.start});
      from = std::max(from, c.end);
      if (from >= to) return;
    }
    out->push_back(RowPiece{y, from, to});
  }
  // Hides sorted spans as well.
  void Add(const std::vector<ColumnSpan>& spans) {
    merged_.clear();
    auto a = covered_.cbegin();
    auto b = spans.cbegin();
    while (a != covered_.cend() || b != spans.cend()) {
      const bool take_a = b == spans.cend() || (a != covered_.cend() && a->start < b->start);
      const ColumnSpan next = take_a ? *a++ : *b++;
      if (!merged_.empty() && merged_.back().end >= next.start)
        merged_.back().end = std::max(merged_.back().end, next.end);
      else
        merged_.push_back(next);
    }
    covered_.swap(merged_);
  }
  bool Hides(int from, int to) const {
    for (const ColumnSpan& c : covered_)
      if (c.start <= from && c.end >= to) return true;
    return false;
  }

 private:
  std::vector<ColumnSpan> covered_, merged_;
};

PlanKey KeyOf(const PlacedPicture& p) {
  return PlanKey{p.src, p.runs, p.x, p.y, p.w, p.h, p.sx, p.sy, p.alpha, p.kind};
}

// Rows are worked out bottom row first, so the pieces of every picture
// come in the order its rows lie in memory.
void WorkOut(const std::vector<const PlacedPicture*>& planned, const PixelRect& a, ComposePlan* plan) {
  const int n = static_cast<int>(planned.size());
  plan->draws.assign(planned.size(), {});
  for (int i = 0; i < n; ++i) {
    PlannedDraw& draw = plan->draws[i];
    draw.copied = CopiedAsIs(*planned[i]);
    (draw.copied ? draw.copies.reserve(static_cast<size_t>(planned[i]->h) * 2)
                 : draw.pieces.reserve(static_cast<size_t>(planned[i]->h) * 2));
  }
  plan->background.reserve(static_cast<size_t>(a.Height()) * 2);
  RowCover cover;
  std::vector<ColumnSpan> opaque;
  std::vector<RowPiece> row_pieces;
  for (int y = a.bottom - 1; y >= a.top; --y) {
    cover.Clear();
    bool background_hidden = false;
    for (int i = n - 1; i >= 0 && !background_hidden; --i) {
      const PlacedPicture& p = *planned[i];
      if (y < p.y || y >= p.y + p.h) continue;
      PlannedDraw& draw = plan->draws[i];
      std::vector<RowPiece>& pieces = draw.copied ? row_pieces : draw.pieces;
      if (draw.copied) row_pieces.clear();
      const size_t before = pieces.size();
      cover.AppendUncovered(y, p.x, p.x + p.w, &pieces);
      if (pieces.size() == before) continue;  // already hidden: hides nothing new
      if (draw.copied)
        for (const RowPiece& piece : row_pieces) AppendCopySpans(p, piece, &draw.copies, &draw.kept);
      opaque.clear();
      AppendOpaqueColumns(p, y, &opaque);
      if (opaque.empty()) continue;
      cover.Add(opaque);
      background_hidden = cover.Hides(a.left, a.right);
    }
    if (background_hidden) continue;
    row_pieces.clear();
    cover.AppendUncovered(y, a.left, a.right, &row_pieces);
    for (const RowPiece& piece : row_pieces) plan->background.push_back(CopySpan{piece.y, piece.start, piece.end, 0});
  }
}

}  // namespace

bool LargePicture(int64_t w, int64_t h) {
  return w * h >= kPlannedMinPixels;
}

bool Planned(const PlacedPicture& p) {
  return LargePicture(p.w, p.h);
}

LayerKey KeyOfLayer(const Surface& s, int x, int y) {
  return LayerKey{
      &s,      s.Version(), x,           y,          s.width,     s.height,       s.bits_per_pixel, s.palette_size,
      s.alpha, s.key_red,   s.key_green, s.key_blue, s.key_index, s.current_cell, s.cell_count,     s.mode};
}

const ComposePlan& PlanFor(const std::vector<PlacedPicture>& pictures, const PixelRect& area,
                           std::shared_ptr<ComposePlan>* memo) {
  std::vector<const PlacedPicture*> planned;
  std::vector<PlanKey> keys;
  for (const PlacedPicture& p : pictures)
    if (Planned(p)) planned.push_back(&p), keys.push_back(KeyOf(p));
  if (*memo && (*memo)->area == area && (*memo)->keys == keys) return **memo;
  auto plan = std::make_shared<ComposePlan>();
  plan->area = area;
  plan->keys = std::move(keys);
  for (const PlacedPicture* p : planned)
    if (p->runs) plan->runs_kept.push_back(p->src->draw_runs);
  WorkOut(planned, area, plan.get());
  *memo = std::move(plan);
  return **memo;
}

}  // namespace velq
