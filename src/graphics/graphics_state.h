// State of the graphics subsystem: the global Surfaces and the picture
// bookkeeping that composition reads and save files keep.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/button_table.h"
#include "graphics/picture_cache.h"
#include "graphics/surface.h"
#include "platform/pixel_rect.h"

namespace velq {

struct ComposePlan;
struct KeptLayers;

inline constexpr int kSpriteCount = 256;

struct StandingPicture {
  std::string name;
  int32_t x = 0, y = 0;
};

struct SpriteInfo {
  std::string name;
  int32_t x = 0, y = 0;
  int32_t visible = 0;
};

// Put back by every play reset, with the names and sprite positions of
// `standing` and `sprites` (what goes with them stays: nothing shows
// without a name).
struct PicturePlayDefaults {
  std::string background_name = "black";
  int32_t monochrome = 0;
  int32_t nega = 0;
};

struct PictureState : PicturePlayDefaults {
  std::array<StandingPicture, 3> standing;
  std::array<SpriteInfo, kSpriteCount> sprites;
  int32_t humanz = 127;
  int32_t mono_red = 0, mono_green = 0, mono_blue = 0;
  int32_t bg_offset_x = -1, bg_offset_y = 0, bg_offset_width = 0, bg_offset_height = 0;
};

// One entry of the script's effect numbers 0 to 49: which built-in
// transition it runs, for how long and with which mask picture.
struct EffectEntry {
  int32_t builtin = -1;  // -1: never defined
  int32_t duration_ms = 0;
  std::string mask;
};

inline constexpr int kEffectCount = 50;

inline std::array<EffectEntry, kEffectCount> DefaultEffectTable() {
  std::array<EffectEntry, kEffectCount> table{};
  table[0].builtin = 0;
  table[1].builtin = 1;
  return table;
}

// The settings of the define-block commands: every start of the engine
// puts back a fresh value (and the standard arrow with `custom_cursor`).
struct GraphicsStartDefaults {
  bool custom_cursor = false;  // a cursor of mousecursor is in use
  std::array<EffectEntry, kEffectCount> effect_table = DefaultEffectTable();
  TransparencyMode transparency_default = TransparencyMode::kLeftUp;  // transmode
  // "library|extension", lower case, in registration order (spi).
  std::vector<std::string> image_plugins;
  // "archive|library", lower case, in registration order (arc).
  std::vector<std::string> archives;
};

// The part above is a base, so every field keeps its one name.
struct GraphicsState : GraphicsStartDefaults {
  Surface display;  // what the window shows
  Surface screen;   // target of composition
  Surface background;
  std::array<Surface, 3> standing_surfaces;
  std::vector<Surface> sprite_surfaces = std::vector<Surface>(kSpriteCount);
  Surface work;
  Surface button;  // the lit pictures of the buttons (btndef)
  ButtonTable buttons;
  PictureState pictures;
  // What the last composition found hidden, reused while the same pictures
  // stand in the same places (graphics/compose_plan.h).
  std::shared_ptr<ComposePlan> compose_plan;
  // The lower layers last composed (graphics/compose_plan.h).
  std::shared_ptr<KeptLayers> kept_layers;
  // The area still to be recomposed and shown. It keeps the edges as added,
  // off-screen parts included, and is clipped where it is used: clipping
  // each area first would let one wholly off the screen add nothing, where
  // it still widens the area toward what is added after it.
  PixelRect dirty;
  bool tolerate_missing_images = false;  // a missing image yields a blank 1x1 picture
  // The pictures loaded from files that are still held, shared between
  // every use of the same file.
  PictureCache picture_cache;
  int32_t effect_blank_ms = 30;          // pause after every transition but the instant one
  int32_t standing_baseline_y = 480;     // underline
  uint32_t timer_base_ms = 0;            // resettimer
  // The library names registered so far, one slot each, first come first;
  // a slot's index is its handle. No library is ever loaded from the game:
  // a name only stands for the built-in providers.
  std::vector<std::string> plugin_slots;
};

}  // namespace velq
