// One picture small on disk and huge decoded (8192 x 8192, 192 MiB of
// pixels from some 200 KB of PNG), shown in 24 sprites or named 24 times
// by a save, in a run given 2 GiB of memory. Each run must end as the game
// ends, not on the memory the copies would take.
#include "support/huge_picture.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "support/test_game.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELQ_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELQ_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace velq::test {
namespace {

constexpr int kSide = 8192;
constexpr int kSprites = 24;
constexpr size_t kMemoryMb = 2048;

// The memory a player's machine gives the runs started while it stands.
// An address-space limit cannot be put on a run under AddressSanitizer,
// which reserves far more address space than that from its start; there
// the sanitizer's own limit on resident memory stands in for it, with
// allocations failing past it as they would on the machine.
class MemoryLimit {
 public:
  MemoryLimit() {
#ifdef VELQ_TEST_ADDRESS_SANITIZER
    const char* old = getenv("ASAN_OPTIONS");
    had_options_ = old != nullptr;
    if (old) options_ = old;
    const std::string limited = (old ? options_ + ":" : std::string()) +
                                "soft_rss_limit_mb=" + std::to_string(kMemoryMb) + ":allocator_may_return_null=1";
    setenv("ASAN_OPTIONS", limited.c_str(), 1);
#else
    getrlimit(RLIMIT_AS, &old_);
    rlimit limited = old_;
    limited.rlim_cur = static_cast<rlim_t>(kMemoryMb) << 20;
    setrlimit(RLIMIT_AS, &limited);
#endif
  }
  ~MemoryLimit() {
#ifdef VELQ_TEST_ADDRESS_SANITIZER
    if (had_options_)
      setenv("ASAN_OPTIONS", options_.c_str(), 1);
    else
      unsetenv("ASAN_OPTIONS");
#else
    setrlimit(RLIMIT_AS, &old_);
#endif
  }

 private:
#ifdef VELQ_TEST_ADDRESS_SANITIZER
  bool had_options_ = false;
  std::string options_;
#else
  rlimit old_{};
#endif
};

void ExpectEndedByTheGame(const RunResult& r) {
  EXPECT_EQ(r.status, 0) << r.transcript << r.errors;
  EXPECT_EQ(r.Lines("fatal"), std::vector<std::string>{}) << r.transcript;
  EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"end"}) << r.transcript;
  EXPECT_EQ(r.errors.find("AddressSanitizer"), std::string::npos) << r.errors;
}

// Half the sprites opaque, half keyed: the tag changes how a picture is
// drawn, not its pixels.
std::string SpriteLines() {
  std::string lines;
  for (int i = 0; i < kSprites; ++i)
    lines += "lsp " + std::to_string(i) + ", \"" + (i % 2 ? "" : ":c;") + "big.png\", " + std::to_string(i) + ", " +
             std::to_string(i) + "\n";
  return lines;
}

TEST(HugePicture, OneFileInManySpritesIsDecodedOnce) {
  TempGame game;
  game.WriteBytes("big.png", UniformPng(kSide, kSide, 0xC82828));
  game.WriteScript("0.txt", "*define\nspi \"ifpng.spi|png\"\ngame\n*start\n" + SpriteLines() + "print 1\nend\n");
  const std::string shot = (game.dir() / "end.png").string();
  RunResult r;
  {
    MemoryLimit limit;
    r = RunHeadless(game, {"--screenshot", shot});
  }
  ExpectEndedByTheGame(r);
  PngImage png;
  ASSERT_TRUE(png.Load(shot));
  EXPECT_EQ(png.At(0, 0), 0xC82828u);  // sprite 0, opaque
  EXPECT_EQ(png.At(639, 479), 0xC82828u);
}

// The save is written while the file is a small picture; the load then
// finds the huge one under the same name for every sprite, and reads them
// all before the game changes at all.
TEST(HugePicture, ASaveNamingOneFileForManySpritesLoads) {
  TempGame game;
  game.WriteBytes("big.png", UniformPng(4, 4, 0xC82828));
  // Slot 1 is at y 160 of the list, the question's yes at (230, 275).
  game.WriteScript("0.txt", "*define\nspi \"ifpng.spi|png\"\ngame\n*start\nsystemcall load\n" + SpriteLines() +
                                "print 1\nsystemcall save\nend\n");
  const RunResult saved = RunHeadless(game, {}, "100 rclick 10 10\n200 click 300 160\n300 click 230 275\n");
  ASSERT_EQ(saved.Lines("save"), std::vector<std::string>{"1"}) << saved.transcript << saved.errors;
  game.WriteBytes("big.png", UniformPng(kSide, kSide, 0xC82828));
  RunResult r;
  {
    MemoryLimit limit;
    // The loaded game goes on at its save menu, which a right click leaves.
    r = RunHeadless(game, {}, "100 click 300 160\n200 click 230 275\n300 rclick 10 10\n");
  }
  EXPECT_EQ(r.Lines("load"), std::vector<std::string>{"1"}) << r.transcript;
  EXPECT_EQ(r.Lines("box"), std::vector<std::string>{}) << r.transcript;
  ExpectEndedByTheGame(r);
}

}  // namespace
}  // namespace velq::test
