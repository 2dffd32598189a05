// A save file from anywhere: the whole file parsed and checked, and, when
// it passes, loaded into a running engine whose script is a few lines
// long. Neither may crash; a file that passes holds only values in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/saturate.h"
#include "core/script_image.h"
#include "graphics/graphics.h"
#include "harness.h"
#include "persist/persist.h"
#include "persist/save_layout.h"
#include "platform/headless/headless_platform.h"

namespace {

struct LoadTarget {
  LoadTarget() {
    velq::fuzz::ScratchFolder();
    velq::fuzz::ClearScratchFolder();
    velq::fuzz::WriteScratchFile("0.txt", "*define\ngame\n*start\nmov %1,1\nend\n");
    velq::fuzz::WriteScratchFile("a.bmp", velq::fuzz::SeedFile("picture/rgb24.bmp"));
    sink = std::fopen("/dev/null", "w");
    glyphs = velq::CreateGlyphRenderer();
    velq::HeadlessOptions options;
    options.transcript = sink;
    platform = std::make_unique<velq::HeadlessPlatform>(options, std::vector<velq::InputEvent>{}, *glyphs);
    engine = std::make_unique<velq::Engine>(*platform);
    velq::LoadScript(*engine);
  }
  FILE* sink;
  std::unique_ptr<velq::GlyphRenderer> glyphs;
  std::unique_ptr<velq::HeadlessPlatform> platform;
  std::unique_ptr<velq::Engine> engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LoadTarget target;
  velq::Engine& e = *target.engine;
  const std::vector<uint8_t> bytes(data, data + size);
  const auto length = static_cast<uint32_t>(e.core.script.text.size() - 1);
  std::string problem;
  const std::optional<velq::SavedGame> saved = velq::ParseSaveFile(bytes, length, &problem);
  if (saved) {
    if (saved->gosub_depth < 0 || saved->gosub_depth > velq::kSavedGosubDepth) std::abort();
    if (saved->history.size() > velq::kSavedHistoryLimit) std::abort();
    if (saved->position < 0 || static_cast<uint32_t>(saved->position) >= length) std::abort();
    for (size_t k = 0; k < 2; ++k)
      if (std::abs(int64_t{saved->cursor_x[k]}) > velq::kPositionLimit ||
          std::abs(int64_t{saved->cursor_y[k]}) > velq::kPositionLimit)
        std::abort();
  } else if (problem.empty()) {
    std::abort();
  }
  velq::fuzz::WriteScratchFile("save1.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  // A file the parser refused is never loaded; one it took may still name
  // a picture that is not there.
  bool loaded = false;
  try {
    loaded = velq::LoadGame(e, 1);
  } catch (const velq::EngineExit&) {
    // A loaded page whose music or looping sound is missing ends the run,
    // as playing it would; only a file the parser took gets that far.
    if (!saved) std::abort();
    return 0;
  }
  if (loaded && !saved) std::abort();
  if (loaded && e.core.script.pos >= length) std::abort();
  // The window's mask wipe and mask fade load their mask at the first
  // text: a load that was taken must have found it.
  if (loaded && (e.text.window_effect == 15 || e.text.window_effect == 18)) {
    velq::Surface mask;
    std::string title, message;
    if (!velq::TryLoadTaggedImage(e, mask, e.text.window_effect_mask, &title, &message)) std::abort();
  }
  return 0;
}
