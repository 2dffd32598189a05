#include "explore/engine_copy.h"

#include <utility>

namespace velq {
namespace {

// Moves the parts of the core that never change in a play out of the way
// while the rest is copied, and back after.
class ScriptSetAside {
 public:
  explicit ScriptSetAside(CoreState& core)
      : core_(core), text_(std::move(core.script.text)), labels_(std::move(core.labels.entries)) {}
  ~ScriptSetAside() {
    core_.script.text = std::move(text_);
    core_.labels.entries = std::move(labels_);
  }
  ScriptSetAside(const ScriptSetAside&) = delete;
  ScriptSetAside& operator=(const ScriptSetAside&) = delete;

 private:
  CoreState& core_;
  std::vector<char> text_;
  std::vector<LabelEntry> labels_;
};

}  // namespace

void CopyEngine(Engine& e, HeadlessPlatform& platform, uint32_t pos, EngineCopy* out) {
  {
    ScriptSetAside aside(e.core);
    out->core = e.core;
  }
  out->core.script.pos = pos;
  out->shell = e.shell;
  out->graphics = e.graphics;
  out->text = e.text;
  out->sound_loops = e.sound;
  out->sound_pieces = e.sound;
  out->sound_defaults = e.sound;
  out->persist = e.persist;
  platform.SaveBranch(&out->platform);
}

void RestoreEngine(const EngineCopy& copy, Engine& e, HeadlessPlatform& platform) {
  {
    ScriptSetAside aside(e.core);
    e.core = copy.core;
  }
  e.shell = copy.shell;
  e.graphics = copy.graphics;
  // What the last composition found is worked out again rather than shared
  // between the branches.
  e.graphics.compose_plan.reset();
  e.graphics.kept_layers.reset();
  e.text = copy.text;
  static_cast<SoundLoopFlags&>(e.sound) = copy.sound_loops;
  static_cast<SoundPieces&>(e.sound) = copy.sound_pieces;
  static_cast<SoundStartDefaults&>(e.sound) = copy.sound_defaults;
  e.persist = copy.persist;
  platform.RestoreBranch(copy.platform);
}

}  // namespace velq
