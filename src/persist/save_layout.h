// The save file: the byte image of a snapshot, field after field with no
// header, padding or checksum. i32 fields are four bytes little-endian,
// strings their Shift-JIS bytes and one NUL. SerializeState is the one
// statement of the field order; it runs over a SavedGame in both
// directions (into the snapshot area, and out of a file's bytes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/variables.h"

namespace velq {

struct Engine;

inline constexpr int kSavedSprites = 256;
inline constexpr int kSavedVariables = 200;
inline constexpr int kSavedGosubDepth = 1000;
// What the engine's fields hold: names up to 255 bytes, the history up to
// its 90,000-byte store in ten pages (a line or page mark may fill the
// last byte), a string variable up to its cap.
inline constexpr size_t kSavedNameLimit = 255;
inline constexpr size_t kSavedHistoryLimit = 90'000;
inline constexpr int32_t kSavedHistoryPages = 10;
inline constexpr size_t kSavedStringLimit = kMaxStringBytes;
// The largest save the engine itself can write: every number field with a
// full gosub stack, every name and the history at their longest and every
// string variable at its cap (about 800 MiB, nearly all of it the
// variables). Reading takes files up to this size, so no save of the
// player's own is refused; a larger file is refused before it is read, and
// each string is held to its own limit while parsing.
inline constexpr size_t kSavedNumberFields = 1019;  // with an empty gosub stack
inline constexpr size_t kSavedNameFields = 267;     // cursors, mask, window, pictures, sprites, sound
inline constexpr size_t kSaveFileLimit = (kSavedNumberFields + kSavedGosubDepth) * 4 +
                                         kSavedNameFields * (kSavedNameLimit + 1) + (kSavedHistoryLimit + 1) +
                                         kSavedVariables * (kSavedStringLimit + 1);

struct SavedSprite {
  std::string name;
  int32_t x = 0, y = 0, visible = 0;
};

// Every field of a save file, in the engine's terms.
struct SavedGame {
  int32_t reserved = 0;
  int32_t bold = 0, shadow = 0;
  std::string history;
  int32_t history_length = 0, history_pages = 0;
  int32_t right_click_enabled = 0;
  int32_t red = 0, blue = 0, green = 0;  // stored in this order
  std::array<std::string, 2> cursor_names;
  int32_t window_effect = 0, window_effect_ms = 0;
  std::string window_effect_mask;
  int32_t text_x = 0, text_y = 0, columns = 0, rows = 0, char_width = 0, char_height = 0;
  int32_t pitch_x = 0, pitch_y = 0, window_color = 0, speed_ms = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom inclusive
  std::string window_image_name;
  std::array<int32_t, 2> cursor_relative{}, cursor_x{}, cursor_y{};
  std::string background;
  std::array<std::string, 3> standing_names;
  std::array<int32_t, 3> standing_x{}, standing_y{};
  std::array<SavedSprite, kSavedSprites> sprites;
  std::array<int32_t, kSavedVariables> numbers{};
  std::array<std::string, kSavedVariables> strings;
  int32_t position = 0;
  int32_t gosub_depth = 0;
  std::array<int32_t, kSavedGosubDepth> gosub{};
  int32_t mono_on = 0, mono_blue = 0, mono_green = 0, mono_red = 0;  // stored in this order
  int32_t nega = 0;
  std::string midi_name, wave_name;
  int32_t cd_track = -1;
  int32_t loop_midi = 0, loop_wave = 0, loop_cd = 0, loop_mp3 = 0;
  std::string mp3_name;
  int32_t erase_on_picture_change = 0, text_mode_on = 0;
};

// Visits the fields in file order. `Stream` offers I32(int32_t&),
// Str(std::string&, size_t limit), Count(int32_t& n, int32_t max) (false
// stops the walk: a count out of range) and Reading().
template <typename Stream>
void SerializeState(Stream& s, SavedGame& g) {
  int32_t reserved = 0;
  s.I32(reserved);  // written as 0, ignored when read
  s.I32(g.bold);
  s.I32(g.shadow);
  s.Str(g.history, kSavedHistoryLimit);
  s.I32(g.history_length);
  s.I32(g.history_pages);
  s.I32(g.right_click_enabled);
  s.I32(g.red);
  s.I32(g.blue);
  s.I32(g.green);
  s.Str(g.cursor_names[0], kSavedNameLimit);
  s.Str(g.cursor_names[1], kSavedNameLimit);
  s.I32(g.window_effect);
  s.I32(g.window_effect_ms);
  s.Str(g.window_effect_mask, kSavedNameLimit);
  for (int32_t* v : {&g.text_x, &g.text_y, &g.columns, &g.rows, &g.char_width, &g.char_height, &g.pitch_x, &g.pitch_y,
                     &g.window_color, &g.speed_ms, &g.left, &g.top, &g.right, &g.bottom})
    s.I32(*v);
  s.Str(g.window_image_name, kSavedNameLimit);
  for (auto* pair : {&g.cursor_relative, &g.cursor_x, &g.cursor_y}) {
    s.I32((*pair)[0]);
    s.I32((*pair)[1]);
  }
  s.Str(g.background, kSavedNameLimit);
  for (std::string& name : g.standing_names) s.Str(name, kSavedNameLimit);
  for (int32_t& x : g.standing_x) s.I32(x);
  for (int32_t& y : g.standing_y) s.I32(y);
  for (SavedSprite& sprite : g.sprites) {
    s.Str(sprite.name, kSavedNameLimit);
    s.I32(sprite.x);
    s.I32(sprite.y);
    s.I32(sprite.visible);
  }
  for (int i = 0; i < kSavedVariables; ++i) {
    s.I32(g.numbers[static_cast<size_t>(i)]);
    s.Str(g.strings[static_cast<size_t>(i)], kSavedStringLimit);
  }
  s.I32(g.position);
  s.I32(g.gosub_depth);
  if (!s.Count(g.gosub_depth, kSavedGosubDepth)) return;
  for (int32_t i = 0; i < g.gosub_depth; ++i) s.I32(g.gosub[static_cast<size_t>(i)]);
  for (int32_t* v : {&g.mono_on, &g.mono_blue, &g.mono_green, &g.mono_red, &g.nega}) s.I32(*v);
  s.Str(g.midi_name, kSavedNameLimit);
  s.Str(g.wave_name, kSavedNameLimit);
  for (int32_t* v : {&g.cd_track, &g.loop_midi, &g.loop_wave, &g.loop_cd, &g.loop_mp3}) s.I32(*v);
  // The MP3 name counts only for a looping piece: written empty otherwise,
  // and read and dropped.
  std::string dropped;
  if (g.loop_mp3 != 0) {
    s.Str(g.mp3_name, kSavedNameLimit);
  } else {
    s.Str(dropped, kSavedNameLimit);
    g.mp3_name.clear();
  }
  s.I32(g.erase_on_picture_change);
  s.I32(g.text_mode_on);
}

// The engine's restorable state copied into `g` (strings reuse their
// storage, so a repeated capture allocates nothing once warm).
void CaptureState(const Engine& e, SavedGame& g);

// Appends the fields of `g` to `out` from `*size` on, growing `out` only
// when it is too small; `*size` ends behind the last byte.
void WriteSavedGame(SavedGame& g, std::vector<uint8_t>& out, size_t* size);

// Reads and checks a whole save file against a script of `script_length`
// bytes. On failure returns nothing and says why in `*problem` (English,
// for diagnostics and tests).
std::optional<SavedGame> ParseSaveFile(const std::vector<uint8_t>& bytes, uint32_t script_length, std::string* problem);

}  // namespace velq
