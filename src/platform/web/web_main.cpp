// The web player's entry: waits for the page to fill /game (the exported
// site's files, or the game the player chose), then runs the engine on it
// the way the desktop player runs on a game folder.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "check/script_check.h"
#include "core/engine.h"
#include "platform/diagnostics.h"
#include "platform/temp_dir.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_glyphs.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_storage.h"
#include "shell/shell.h"

namespace {

// The page reads the picture through velq_web_picture, also once the run
// has ended (a test reads the last page): the canvas outlives the run.
velq::WebCanvas& Canvas() {
  static velq::WebCanvas canvas;
  return canvas;
}
velq::WebPlatform* g_live = nullptr;

const char* StateAfter(velq::ExitReason reason) {
  return reason == velq::ExitReason::kFatal ? "error" : "ended";
}

velq::ExitReason RunGame(velq::GlyphRenderer& glyphs) {
  velq::WebPlatform platform(glyphs, Canvas());
  g_live = &platform;
  const std::string temp_dir = velq::CreateTempDirectory(false).value_or("");
  auto engine = std::make_unique<velq::Engine>(platform);
  engine->shell.vet_reloaded_script = velq::FirstStopOfGameScript;
  engine->shell.temp_dir = temp_dir;
  velq_web_set_state("running");
  const velq::ExitReason reason = velq::EngineRun(*engine);
  engine.reset();
  Canvas().Rgba(&platform.Picture());  // the last picture stays readable
  g_live = nullptr;
  if (!temp_dir.empty()) velq::RemoveTempDirectory(temp_dir);
  return reason;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* velq_web_picture() {
  return g_live ? g_live->ShownPicture() : Canvas().Rgba(nullptr);
}

int main() {
  velq_web_set_state("loading");
  if (!velq_web_prepare_game() || chdir("/game") != 0) {
    velq::Diagnostic("no game to play: the page found none in /game");
    velq_web_set_state("error");
    return 1;
  }
  // Saves and settings from the browser's store, before the engine reads them.
  velq::OpenWebStorageForGame("/game");
  auto glyphs = velq::CreateWebGlyphs();
  if (!glyphs->Usable()) velq::Diagnostic("the page's Japanese font is missing (fonts/ipag.ttf); text will not show");
  const velq::ExitReason reason = RunGame(*glyphs);
  std::fflush(stdout);
  velq_web_set_state(StateAfter(reason));
  return 0;
}
