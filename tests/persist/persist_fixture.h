// Games played in-process, so a test can save at a chosen moment and load
// into a fresh engine; and a save file built field by field from the
// layout, independently of the engine's own writer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/interpreter.h"
#include "persist/persist.h"
#include "shell/engine_start.h"
#include "shell/shell.h"
#include "support/test_game.h"

namespace velq::test {

// One engine playing the game in the current folder until the virtual
// clock reaches `until_ms` or the game ends.
class InProcessGame {
 public:
  InProcessGame(const std::string& input, uint32_t until_ms) : fixture_(input, until_ms) {}
  Engine& e() { return fixture_.engine(); }
  std::string Transcript() { return fixture_.Transcript(); }
  const std::vector<uint8_t>& Picture() { return fixture_.platform().Picture().pixels; }

  // Afterwards the engine can be driven on (saved, loaded into) as the bound
  // left it.
  void Play() {
    Guard([&] {
      StartEngine(e());
      Reset(e());
      RunInterpreter(e(), RunMode::kGame);
    });
    fixture_.platform().LiftUntil();
  }
  // A fresh start, then the slot loaded before any statement runs, then
  // the game goes on from the loaded position. False when the load failed.
  bool LoadAndPlay(int32_t slot) {
    bool loaded = false;
    Guard([&] {
      StartEngine(e());
      Reset(e());
      loaded = LoadGame(e(), slot);
      if (loaded) RunInterpreter(e(), RunMode::kGame);
    });
    return loaded;
  }

 private:
  static void Guard(const std::function<void()>& run) {
    try {
      run();
    } catch (const EngineExit&) {
    }
  }
  EngineFixture fixture_;
};

// Builds save-file bytes: little-endian i32, NUL-terminated strings.
struct FileBytes {
  std::string bytes;
  FileBytes& I(int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
  FileBytes& S(const std::string& s) {
    bytes += s;
    bytes.push_back('\0');
    return *this;
  }
  std::vector<uint8_t> Vector() const { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }
};

// One little-endian 32-bit field.
inline std::string Le32(uint32_t v) {
  return FileBytes().I(static_cast<int32_t>(v)).bytes;
}

// The values of a save file a test cares about; everything else is what a
// play holds right after its reset.
struct FileFields {
  std::string history;
  int32_t history_pages = 0;
  int32_t red = 255, blue = 255, green = 255;
  int32_t window_effect = 1;
  int32_t window_effect_ms = 0;
  std::string window_effect_mask;
  int32_t columns = 23, rows = 16;
  int32_t window_color = 0x999999;
  std::string background = "black";
  std::string sprite0;
  int32_t number0 = 0;
  std::string string0;
  int32_t position = 0;
  std::vector<int32_t> gosub;
  int32_t gosub_depth = -1;  // -1: gosub.size()
  int32_t cd_track = -1;
  int32_t mono_blue = 0;
  std::array<int32_t, 2> cursor_relative{1, 1}, cursor_x{}, cursor_y{};  // wait cursors 0 and 1
  int32_t loop_mp3 = 0;
  std::string mp3;
};

// The layout, field by field.
inline FileBytes BuildSaveFile(const FileFields& f) {
  FileBytes b;
  b.I(0).I(1).I(1);  // reserved, bold, shadow
  b.S(f.history).I(static_cast<int32_t>(f.history.size())).I(f.history_pages);
  b.I(1);                           // rmode
  b.I(f.red).I(f.blue).I(f.green);  // red, blue, green
  b.S("").S("");                    // cursor names
  b.I(f.window_effect).I(f.window_effect_ms).S(f.window_effect_mask);
  b.I(8).I(16).I(f.columns).I(f.rows).I(26).I(26).I(26).I(28).I(f.window_color).I(20);
  b.I(0).I(0).I(640).I(480).S("");  // window rectangle, window image
  for (const auto* pair : {&f.cursor_relative, &f.cursor_x, &f.cursor_y}) b.I((*pair)[0]).I((*pair)[1]);
  b.S(f.background).S("").S("").S("").I(0).I(0).I(0).I(0).I(0).I(0);
  for (int i = 0; i < 256; ++i) b.S(i == 0 ? f.sprite0 : "").I(0).I(0).I(0);
  for (int i = 0; i < 200; ++i) b.I(i == 0 ? f.number0 : 0).S(i == 0 ? f.string0 : "");
  b.I(f.position).I(f.gosub_depth == -1 ? static_cast<int32_t>(f.gosub.size()) : f.gosub_depth);
  for (int32_t at : f.gosub) b.I(at);
  b.I(0).I(f.mono_blue).I(0).I(0).I(0);  // monocro on, blue, green, red; nega
  b.S("").S("").I(f.cd_track).I(0).I(0).I(0).I(f.loop_mp3).S(f.mp3);
  b.I(1).I(1);  // erasetextwindow, textmode
  return b;
}

}  // namespace velq::test
