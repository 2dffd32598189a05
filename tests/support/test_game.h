// Helpers for tests that play small games: a temporary game folder whose
// script is written in UTF-8 and stored as Shift-JIS, headless runs of the
// real binary, and an in-process engine over the headless backend.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/headless/headless_platform.h"

namespace velq::test {

// A fresh folder under the system's temporary directory, removed at the end.
class TempGame {
 public:
  TempGame();
  ~TempGame();
  TempGame(const TempGame&) = delete;
  TempGame& operator=(const TempGame&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Writes `utf8` converted to Shift-JIS.
  void WriteScript(const std::string& name, const std::string& utf8);
  // Writes raw bytes.
  void WriteBytes(const std::string& name, const std::string& bytes);
  std::string ReadBytes(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

struct RunResult {
  int status = -1;
  std::string transcript;  // standard output, UTF-8
  std::string errors;      // standard error
  // The transcript lines of one kind, payload only ("<ms> kind: payload").
  std::vector<std::string> Lines(const std::string& kind) const;
};

// Runs `velquorin --headless [extra args] DIR` and waits for it.
RunResult RunHeadless(const TempGame& game, const std::vector<std::string>& extra_args = {},
                      const std::string& input = "");

// Runs `velquorin ARGS...` and waits for it; its standard output and error
// pass through files in `scratch` (removed afterwards).
RunResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// Makes the backend of an EngineFixture: a HeadlessPlatform, or a test's
// own kind of one.
using HeadlessMaker =
    std::function<std::unique_ptr<HeadlessPlatform>(HeadlessOptions, std::vector<InputEvent>, GlyphRenderer&)>;

// An engine over the headless backend, inside the test process; the
// transcript goes to a temporary file and can be read back.
class EngineFixture {
 public:
  explicit EngineFixture(const std::string& input = "", std::optional<uint32_t> until_ms = std::nullopt,
                         const HeadlessMaker& make = nullptr);
  ~EngineFixture();
  Engine& engine() { return *engine_; }
  HeadlessPlatform& platform() { return *platform_; }
  std::string Transcript();
  // Runs `body`: "" when it returns, the payload of the last `fatal` line
  // ("title: message") when it ends the run with one, "exit" when it ends
  // the run without.
  std::string FatalOf(const std::function<void()>& body);

 private:
  FILE* transcript_ = nullptr;
  std::unique_ptr<GlyphRenderer> glyphs_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};

// Changes into a folder for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedChdir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The bytes of a file anywhere (empty when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& path);

// The bytes of a file of the source tree, by its path relative to the root
// (empty when it cannot be read).
std::string ReadSource(const std::string& relative);

// Reads a PNG written by the headless backend: RGB rows top-down.
struct PngImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Load(const std::string& path);
  uint32_t At(int x, int y) const;  // 0xRRGGBB
};

}  // namespace velq::test
