// What the engine start and the play reset put back of the graphics state:
// every field they restore ends as a freshly made GraphicsState has it, and
// the fields that outlive them keep their values.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "support/reset_fields.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

// Fixes the state type, so an entry gives just a member path, which may go through nested members
// and indices, and a value. A value with commas inside braces needs its own parentheses, as the
// PixelRect for dirty has, or the preprocessor would split it into further arguments.
#define FIELD(path, value) VELQ_RESET_FIELD(GraphicsState, path, value)

// Built by hand because an entry sets and compares a whole table slot. The engine start test
// expects these slots restored, the play reset test expects the same slots kept.
std::vector<ResetField<GraphicsState>> EffectEntries() {
  std::vector<ResetField<GraphicsState>> fields;
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{49}}) {
    // The slot number is captured by value, since the lambdas are called after the loop variable
    // is gone.
    fields.push_back({"effect_table[" + std::to_string(n) + "]",
                      [n](GraphicsState& g) {
                        g.effect_table[n] = EffectEntry{7, 300, "m.bmp"};
                      },
                      [n](const GraphicsState& a, const GraphicsState& b) {
                        // Slots count as equal when these three members match; a member added to
                        // EffectEntry goes unnoticed until it is compared here too.
                        const EffectEntry &x = a.effect_table[n], &y = b.effect_table[n];
                        return x.builtin == y.builtin && x.duration_ms == y.duration_ms && x.mask == y.mask;
                      }});
  }
  return fields;
}

TEST(GraphicsDefaults, TheEngineStartPutsBackWhatAFreshStateHolds) {
  EngineFixture f;
  Engine& e = f.engine();
  std::vector<ResetField<GraphicsState>> restored = EffectEntries();
  // The braced list must deduce to a single element type, so each FIELD here has to yield the same
  // one.
  for (auto field : {
           FIELD(transparency_default, TransparencyMode::kCopy),
           FIELD(image_plugins, std::vector<std::string>{"a.spi|png"}),
           FIELD(archives, std::vector<std::string>{"a.arc|a.dll"}),
           FIELD(custom_cursor, true),
       })
    restored.push_back(field);
  ExpectResetRestores<GraphicsState>(
      e.graphics, [&] { SetGraphicsEngineStartDefaults(e); }, restored,
      {
          FIELD(plugin_slots, std::vector<std::string>{"a.dll"}),
          FIELD(effect_blank_ms, 5),
          FIELD(standing_baseline_y, 400),
          FIELD(pictures.humanz, 3),
          FIELD(pictures.background_name, "bg.bmp"),
      },
      "the engine start");
}

TEST(GraphicsDefaults, ThePlayResetPutsBackWhatAFreshStateHolds) {
  EngineFixture f;
  Engine& e = f.engine();
  CreateScreenSurfaces(e);
  // The effect table, transparency_default and image_plugins swap sides here: the engine start
  // restores them, while a play reset must leave them alone.
  std::vector<ResetField<GraphicsState>> kept = EffectEntries();
  for (auto field : {
           // A reset takes the names away; what goes with them is not looked at.
           FIELD(pictures.standing[0].x, 9),
           FIELD(pictures.standing[2].y, 9),
           FIELD(pictures.sprites[7].visible, 1),
           FIELD(pictures.humanz, 3),
           FIELD(pictures.mono_red, 9),
           FIELD(pictures.bg_offset_x, 9),
           FIELD(transparency_default, TransparencyMode::kCopy),
           FIELD(image_plugins, std::vector<std::string>{"a.spi|png"}),
       })
    kept.push_back(field);
  // Both resets run as one step, so a field passes whichever of the two restores it.
  ExpectResetRestores<GraphicsState>(
      e.graphics,
      [&] {
        ResetGraphicsForPlay(e);
        ResetPicturesForPlay(e);
      },
      {
          FIELD(dirty, (PixelRect{1, 2, 3, 4})),
          FIELD(pictures.background_name, "bg.bmp"),
          FIELD(pictures.standing[0].name, "a.bmp"),
          FIELD(pictures.standing[2].name, "a.bmp"),
          FIELD(pictures.sprites[0].name, "s.bmp"),
          FIELD(pictures.sprites[255].name, "s.bmp"),
          FIELD(pictures.sprites[7].x, 5),
          FIELD(pictures.sprites[7].y, 5),
          FIELD(pictures.monochrome, 1),
          FIELD(pictures.nega, 2),
      },
      kept, "the play reset");
}

}  // namespace
}  // namespace velq::test
