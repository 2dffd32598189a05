#include "shell/reload.h"

#include <cstring>
#include <utility>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "core/script_image.h"
#include "core/script_lines.h"
#include "persist/persist.h"
#include "persist/save_layout.h"
#include "platform/encoding.h"

namespace velq {
namespace {

// The label `pos` stands under: the last one at or before it (its name
// and offset); none before the first label.
const LabelEntry* LabelBefore(const LabelTable& labels, uint32_t pos) {
  const LabelEntry* best = nullptr;
  for (const LabelEntry& entry : labels.entries)
    if (entry.offset <= pos && (!best || entry.offset > best->offset)) best = &entry;
  return best;
}

const LabelEntry* FindLabel(const LabelTable& labels, const std::string& name) {
  for (const LabelEntry& entry : labels.entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

// "0.txt 18行目" for a position of `script`; empty when it names no file.
std::string PlaceOf(const ScriptImage& script, uint32_t pos) {
  if (pos == kNoStatement) return {};
  const ScriptLocation where = LocateInScript(script, pos);
  if (where.file.empty()) return {};
  return Sjis(where.file) + " " + FormatMessage(Sjis("%d行目"), static_cast<long long>(where.line));
}

// The new script in place of the old, or why it cannot be.
std::optional<ScriptProblem> LoadNewScript(Engine& e) {
  ReadFailure failure;
  if (!TryLoadScript(e, &failure)) return ScriptProblem{failure.title, failure.message, {}};
  if (!TryScanLabels(e, &failure))
    return ScriptProblem{failure.title, failure.message, PlaceOf(e.core.script, e.core.script.statement_pos)};
  if (e.shell.vet_reloaded_script) return e.shell.vet_reloaded_script();
  return std::nullopt;
}

// Moves every script position of the page's state (where the page starts,
// the gosub stack's return positions) into the new script.
std::optional<ScriptProblem> MovePositions(const ScriptImage& old_script, const LabelTable& old_labels, Engine& e,
                                           SavedGame& page) {
  auto move = [&](int32_t& pos) -> std::optional<ScriptProblem> {
    std::string missing;
    const auto old_pos = static_cast<uint32_t>(pos);
    const std::optional<uint32_t> moved =
        MoveScriptPosition(old_script, old_labels, e.core.script, e.core.labels, old_pos, &missing);
    if (moved) {
      pos = static_cast<int32_t>(*moved);
      return std::nullopt;
    }
    return ScriptProblem{Sjis("ラベルエラー"), FormatMessage(Sjis("ラベル*%sは存在しません"), missing),
                         PlaceOf(old_script, old_pos)};
  };
  if (auto problem = move(page.position)) return problem;
  for (int32_t i = 0; i < page.gosub_depth; ++i)
    if (auto problem = move(page.gosub[static_cast<size_t>(i)])) return problem;
  return std::nullopt;
}

}  // namespace

bool IsReloadRequest(const Message& m) {
  return m.kind == MessageKind::kControl && m.param == static_cast<uint32_t>(Control::kReload);
}

void RequestReload(Engine& e) {
  e.shell.reload_requested = true;
}

std::optional<uint32_t> MoveScriptPosition(const ScriptImage& old_script, const LabelTable& old_labels,
                                           const ScriptImage& new_script, const LabelTable& new_labels, uint32_t pos,
                                           std::string* missing) {
  const LabelEntry* label = LabelBefore(old_labels, pos);
  uint32_t anchor = 0;
  if (label) {
    const LabelEntry* found = FindLabel(new_labels, label->name);
    if (!found) {
      *missing = label->name;
      return std::nullopt;
    }
    anchor = found->offset;
  }
  const uint32_t old_anchor = label ? label->offset : 0;
  const size_t length = pos - old_anchor;
  // The new image's last byte is its NUL, never a place to resume.
  if (size_t{anchor} + length + 1 > new_script.text.size()) return anchor;
  const bool same = std::memcmp(old_script.text.data() + old_anchor, new_script.text.data() + anchor, length) == 0;
  return same ? anchor + static_cast<uint32_t>(length) : anchor;
}

bool ReloadIfRequested(Engine& e) {
  if (!e.shell.reload_requested) return false;
  e.shell.reload_requested = false;
  std::optional<SavedGame> page = PageStartState(e);
  if (!page) return false;  // no page begun yet: nothing to go back to
  ScriptImage old_script = e.core.script;
  LabelTable old_labels = e.core.labels;
  std::optional<ScriptProblem> problem = LoadNewScript(e);
  if (!problem) problem = MovePositions(old_script, old_labels, e, *page);
  // The pictures go in only if each one loads; else the load error is shown.
  const bool restored = !problem && RestorePageState(e, *page);
  if (!restored) {
    e.core.script = std::move(old_script);
    e.core.labels = std::move(old_labels);
    if (problem) e.platform.MessageBoxAt(problem->title, problem->message, problem->place);
    return false;
  }
  e.text.game_loaded = true;
  e.platform.ShowNotice(Sjis("スクリプトを読み込み直しました。"));
  return true;
}

}  // namespace velq
