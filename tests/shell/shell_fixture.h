// An engine over the headless backend with a chosen list of installed
// font families and the main menu installed, for driving the window
// procedure message by message.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/headless/headless_platform.h"
#include "shell/main_menu.h"
#include "shell/shell.h"

namespace velq::test {

// Draws nothing and returns the family list as given, '@' and empty names included, so filtering
// is left to the menu.
class ListedFonts : public GlyphRenderer {
 public:
  std::vector<std::string> families;
  void DrawCell(const GlyphRequest&, const char[2], int, const GlyphTarget&) override {}
  std::vector<std::string> FixedPitchFamilies() override { return families; }
  bool Usable() override { return true; }
};

class ShellFixture {
 public:
  // The families must be in place before InstallMainMenu lists them in the font popup.
  explicit ShellFixture(const std::string& input = "", std::vector<std::string> families = {}) {
    fonts_.families = std::move(families);
    std::vector<InputEvent> events;
    std::string error;
    // EXPECT, as GoogleTest's ASSERT macros cannot be used in a constructor; a script error is
    // reported and the test runs on.
    EXPECT_TRUE(ParseInputScript(input, &events, &error)) << error;
    HeadlessOptions options;
    options.transcript = transcript_;
    platform_ = std::make_unique<HeadlessPlatform>(options, std::move(events), fonts_);
    engine_ = std::make_unique<Engine>(*platform_);
    engine_->text.default_face = "default face";
    InstallMainMenu(*engine_);
  }
  ~ShellFixture() {
    // The engine is built over the platform, and the platform was given the transcript, so they go
    // in this order and the file closes last.
    engine_.reset();
    platform_.reset();
    std::fclose(transcript_);
  }

  Engine& e() { return *engine_; }
  ShellState& shell() { return engine_->shell; }
  HeadlessPlatform& platform() { return *platform_; }

  // Calls the window procedure directly, past the queue, so what it posts in response waits for
  // PumpAll.
  void Send(MessageKind kind, int x = 0, int y = 0, uint32_t param = 0) {
    WindowProc(*engine_, Message{kind, x, y, param});
  }
  void Menu(uint32_t id) { Send(MessageKind::kCommand, 0, 0, id); }
  // Serves the queue until it is empty (posted messages included).
  void PumpAll() {
    Message m;
    while (platform_->PeekMessage(&m)) PumpOneMessage(*engine_);
  }
  // Returns what has been written so far. Reading on to the end leaves the position there, so
  // later output is appended and not written over old text.
  std::string Transcript() {
    std::fflush(transcript_);
    std::rewind(transcript_);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, transcript_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  FILE* transcript_ = std::tmpfile();
  ListedFonts fonts_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace velq::test
