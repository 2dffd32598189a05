// Which engine field each save-file field stands for, stated once for both
// copies: the capture at a page start (engine to SavedGame) and the
// restore of a loaded game (SavedGame to engine).
#pragma once

#include <string>
#include <type_traits>

#include "core/engine.h"
#include "persist/save_layout.h"

namespace velq {

// Calls move(engine_field, saved_field) for every pair. `E` is Engine or
// const Engine; `move` copies in its own direction, converting the
// integer types.
template <typename E, typename G, typename Move>
void PairStateFields(E& e, G& g, Move move) {
  auto& t = e.text;
  auto& w = t.window;
  move(w.bold, g.bold);
  move(w.shadow, g.shadow);
  move(t.history.bytes, g.history);
  move(t.history.page_count, g.history_pages);
  move(t.right_click_enabled, g.right_click_enabled);
  move(t.color_red, g.red);
  move(t.color_blue, g.blue);
  move(t.color_green, g.green);
  for (size_t k = 0; k < 2; ++k) {
    auto& c = t.wait_cursors[k];
    move(c.file_name, g.cursor_names[k]);
    move(c.relative, g.cursor_relative[k]);
    move(c.dx, g.cursor_x[k]);
    move(c.dy, g.cursor_y[k]);
  }
  move(t.window_effect, g.window_effect);
  move(t.window_effect_ms, g.window_effect_ms);
  move(t.window_effect_mask, g.window_effect_mask);
  move(w.text_x, g.text_x), move(w.text_y, g.text_y), move(w.columns, g.columns), move(w.rows, g.rows);
  move(w.char_width, g.char_width), move(w.char_height, g.char_height);
  move(w.pitch_x, g.pitch_x), move(w.pitch_y, g.pitch_y);
  move(w.window_color, g.window_color), move(w.speed_ms, g.speed_ms);
  move(w.left, g.left), move(w.top, g.top), move(w.right, g.right), move(w.bottom, g.bottom);
  move(w.window_image_name, g.window_image_name);
  move(t.erase_on_picture_change, g.erase_on_picture_change);
  move(t.text_mode_on, g.text_mode_on);

  auto& p = e.graphics.pictures;
  move(p.background_name, g.background);
  for (size_t i = 0; i < 3; ++i) {
    move(p.standing[i].name, g.standing_names[i]);
    move(p.standing[i].x, g.standing_x[i]);
    move(p.standing[i].y, g.standing_y[i]);
  }
  for (size_t i = 0; i < kSavedSprites; ++i) {
    auto& s = p.sprites[i];
    move(s.name, g.sprites[i].name), move(s.x, g.sprites[i].x), move(s.y, g.sprites[i].y);
    move(s.visible, g.sprites[i].visible);
  }
  move(p.monochrome, g.mono_on);
  move(p.mono_red, g.mono_red), move(p.mono_green, g.mono_green), move(p.mono_blue, g.mono_blue);
  move(p.nega, g.nega);

  auto& c = e.core;
  for (size_t i = 0; i < kSavedVariables; ++i) {
    move(c.vars.num[i], g.numbers[i]);
    move(c.vars.str[i], g.strings[i]);
  }
  move(c.script.pos, g.position);
  // After the depth both sides agree on it, whichever way it went.
  move(c.gosub.depth, g.gosub_depth);
  for (int32_t i = 0; i < g.gosub_depth; ++i)
    move(c.gosub.slots[static_cast<size_t>(i)], g.gosub[static_cast<size_t>(i)]);

  auto& s = e.sound;
  move(s.midi_name, g.midi_name);
  move(s.wave_name, g.wave_name);
  move(s.cd_track, g.cd_track);
  move(s.loop_midi, g.loop_midi), move(s.loop_wave, g.loop_wave), move(s.loop_cd, g.loop_cd);
  move(s.loop_mp3, g.loop_mp3);
  move(s.mp3_name, g.mp3_name);
}

// Assigns `from` to `to`, as the same integer bits or the same string.
template <typename To, typename From>
void AssignField(To& to, const From& from) {
  if constexpr (std::is_same_v<To, std::string>)
    to = from;
  else
    to = static_cast<To>(from);
}

}  // namespace velq
