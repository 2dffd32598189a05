// Reading the game's cursor files: a 32x32 static cursor and an animated
// one of eight 32x32 frames with an alpha channel.
#include "platform/cursor_file.h"

#include <benchmark/benchmark.h>

#include "support/cursor_files.h"

namespace {

using velq::test::AniLayout;
using velq::test::CurLayout;

// The span borrows the string's storage, so the string must outlive it; both benchmarks hold
// theirs in a local.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

CurLayout Frame32(int bits, uint32_t color) {
  CurLayout c;
  c.width = c.height = 32;
  c.bits = bits;
  // Opaque towards the top left, clear beyond the diagonal: (20, 19) sums to 39 and gets the
  // colour, (20, 20) gives 0. Captured by value, as the lambda outlives this call.
  c.argb = [color](int x, int y) { return x + y < 40 ? 0xFF000000u | color : 0u; };
  return c;
}

void BM_ReadStaticCursor(benchmark::State& state) {
  const std::string file = velq::test::MakeCur(Frame32(24, 0xFFFFFF));
  for (auto _ : state) benchmark::DoNotOptimize(velq::ReadCursorFile(Bytes(file)));
}
BENCHMARK(BM_ReadStaticCursor);

void BM_ReadAnimatedCursor(benchmark::State& state) {
  AniLayout ani;
  // Each frame has its own colour; the last, 7 * 0x201008 = 0xE07038, still stays clear of the
  // alpha byte.
  for (uint32_t i = 0; i < 8; ++i) ani.frames.push_back(velq::test::MakeCur(Frame32(32, i * 0x201008)));
  const std::string file = velq::test::MakeAni(ani);
  for (auto _ : state) benchmark::DoNotOptimize(velq::ReadCursorFile(Bytes(file)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadAnimatedCursor);

}  // namespace
