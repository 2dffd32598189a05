// An engine over the headless backend set up for drawing text: screen
// surfaces, text layer and the default face, with helpers to read what the
// text display left behind.
#pragma once

#include <optional>
#include <string>

#include "core/engine.h"
#include "core/fatal.h"
#include "platform/encoding.h"
#include "support/test_game.h"
#include "text/text.h"

namespace velq::test {

class TextFixture {
 public:
  explicit TextFixture(const std::string& input = "", std::optional<uint32_t> until_ms = 600000,
                       const HeadlessMaker& make = nullptr)
      : fixture_(input, until_ms, make) {
    Engine& e = engine();
    e.graphics.display.Create(640, 480, 24);
    e.graphics.screen.Create(640, 480, 24);
    e.graphics.background.Create(640, 480, 24);
    e.graphics.work.Create(640, 480, 24);
    e.text.default_face = e.text.selected_face = e.text.current_face = Sjis("ＭＳ ゴシック");
    EnsureTextSurfaces(e);
  }
  Engine& engine() { return fixture_.engine(); }
  HeadlessPlatform& platform() { return fixture_.platform(); }
  std::string Transcript() { return fixture_.Transcript(); }
  EngineFixture& fixture() { return fixture_; }

  // Displays a UTF-8 line; returns the fatal transcript payload if the line
  // ended the run, else an empty string.
  std::string Show(const std::string& utf8) {
    return fixture_.FatalOf([&] { DisplayText(engine(), Sjis(utf8)); });
  }
  // The history as UTF-8.
  std::string History() { return Utf8FromSjis(engine().text.history.bytes); }
  uint8_t Coverage(int x, int y) { return engine().text.coverage_mask[static_cast<size_t>(479 - y) * 640 + x]; }

 private:
  EngineFixture fixture_;
};

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace velq::test
