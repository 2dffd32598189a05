// The saving side of bench/save_kill_trial.sh: in the current game folder,
// saves slot 1 over and over, alternating between two states whose files
// differ in content and length, until it is killed. With --reference DIR
// it writes the two files to DIR/a.dat and DIR/b.dat instead and ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/script_image.h"
#include "persist/persist.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"

namespace velq {
namespace {

// State `which` (0 or 1): a history and variables of different sizes.
void SetState(Engine& e, int which) {
  e.text.history.bytes.assign(which ? 30'000 : 12'000, which ? 'b' : 'a');
  e.text.history.page_count = 0;
  for (int i = 0; i < kLocalVariableCount; ++i) {
    e.core.vars.num[static_cast<size_t>(i)] = which ? -i : i;
    e.core.vars.str[static_cast<size_t>(i)] = std::string(static_cast<size_t>(which ? 40 : 10), 'x');
  }
  TakeSnapshot(e);
  CommitSnapshot(e);
}

std::vector<uint8_t> Snapshot(const Engine& e) {
  const PersistState& p = e.persist;
  return std::vector<uint8_t>(p.snapshot.begin(), p.snapshot.begin() + static_cast<ptrdiff_t>(p.snapshot_size));
}

int Run(int argc, char** argv) {
  FILE* sink = std::fopen("/dev/null", "w");
  std::unique_ptr<GlyphRenderer> glyphs = CreateGlyphRenderer();
  HeadlessOptions options;
  options.transcript = sink;
  HeadlessPlatform platform(options, {}, *glyphs);
  Engine e(platform);
  LoadScript(e);
  if (argc == 3 && std::string(argv[1]) == "--reference") {
    for (int which = 0; which < 2; ++which) {
      SetState(e, which);
      const std::vector<uint8_t> bytes = Snapshot(e);
      std::ofstream(std::string(argv[2]) + (which ? "/b.dat" : "/a.dat"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
  }
  std::ofstream("ready") << "saving\n";
  for (int which = 1;; which ^= 1) {
    SetState(e, which);
    if (!SaveGame(e, 1)) return 1;
  }
}

}  // namespace
}  // namespace velq

int main(int argc, char** argv) {
  return velq::Run(argc, argv);
}
