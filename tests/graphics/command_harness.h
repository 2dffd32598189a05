// Runs single picture commands in an in-process headless engine, the way
// the main loop would: the parameters are the script text at the read
// position, the name goes through the dispatcher.
#pragma once

#include <string>

#include "core/fatal.h"
#include "core/interpreter.h"
#include "graphics/graphics.h"
#include "graphics_test_util.h"
#include "support/test_game.h"

namespace velq::test {

class CommandHarness {
 public:
  explicit CommandHarness(const std::string& input = "") : fx_(input) { CreateScreenSurfaces(engine()); }
  Engine& engine() { return fx_.engine(); }
  HeadlessPlatform& platform() { return fx_.platform(); }
  TempGame& game() { return game_; }

  // Runs `name` with `params` (UTF-8); returns the fatal line's payload
  // ("title: message"), empty when the command ended normally.
  std::string Run(const std::string& name, const std::string& params, RunMode mode = RunMode::kGame) {
    ScopedChdir in(game_.dir());
    const std::string bytes = Sjis(params);
    auto& script = engine().core.script;
    script.text.assign(bytes.begin(), bytes.end());
    script.text.push_back('\n');
    script.text.push_back('\0');
    script.pos = 0;
    return fx_.FatalOf([&] { ExecuteCommand(engine(), name, mode); });
  }
  void WriteSolid(const std::string& file, int w, int h, uint32_t rgb) {
    BmpLayout layout;
    layout.width = w, layout.height = h;
    layout.color = [rgb](int, int) { return rgb; };
    game_.WriteBytes(file, MakeBmp(layout));
  }
  uint32_t Window(int x, int y) {
    const uint8_t* p = platform().Picture().PixelAt(x, y);
    return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
  }

 private:
  TempGame game_;
  EngineFixture fx_;
};

}  // namespace velq::test
