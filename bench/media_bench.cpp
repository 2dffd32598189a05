// Movie frames and archive members: what a frame of a 640x480 movie costs
// to decode and convert into the window picture (a 15 fps movie takes 15
// times that of every second of one core), and what unpacking one 1 MB
// member from a 100 MB archive costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "media/media_writer.h"
#include "platform/platform.h"
#include "platform/plugins.h"
#include "platform/video/movie_decoder.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// The files are made once a run and removed at its end (the archives take
// 300 MB).
struct BenchFolder {
  fs::path path = fs::temp_directory_path() / ("velq-media-bench-" + std::to_string(getpid()));
  BenchFolder() { fs::create_directories(path); }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

fs::path BenchDir() {
  static const BenchFolder folder;
  return folder.path;
}

// 30 frames at 15 fps of a moving gradient with a bar, so that every frame
// differs from the one before.
std::string MovieFile(const std::string& codec) {
  const std::string path = (BenchDir() / (codec + ".avi")).string();
  if (!fs::exists(path))
    media::WriteAvi(path, codec, 640, 480, 30, 15, [](int i) {
      media::RgbPicture p(640, 480);
      for (int y = 0; y < 480; ++y)
        p.FillRect(0, y, 640, 1, static_cast<uint32_t>(((y + i * 8) & 0xFF) << 16 | (y / 2) << 8 | (i * 8)));
      p.FillRect(i * 20, 100, 40, 280, 0xFFFFFF);
      return p;
    });
  return path;
}

void BM_MovieFrame(benchmark::State& state, const std::string& codec) {
  const std::string path = MovieFile(codec);
  WindowPicture picture;
  MovieOpenResult movie = OpenMovieFile(path);
  uint32_t played_ms = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (movie.movie->Ended(played_ms)) {
      state.PauseTiming();
      movie = OpenMovieFile(path);
      played_ms = 0;
      state.ResumeTiming();
    }
    played_ms = movie.movie->NextFrameMs();
    frames += movie.movie->ShowFrameAt(played_ms, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK_CAPTURE(BM_MovieFrame, msvideo1, std::string("msvideo1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MovieFrame, mjpeg, std::string("mjpeg"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MovieFrame, cinepak, std::string("cinepak"))->Unit(benchmark::kMillisecond);

// 100 members of 1 MB of noise (it does not compress, so the archive is
// 100 MB on disk); the member asked for is the last.
std::string BigArchive(const std::string& format) {
  const std::string path = (BenchDir() / ("big." + format)).string();
  if (fs::exists(path)) return path;
  std::mt19937 random(7);
  media::Members members;
  for (int i = 0; i < 100; ++i) {
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    members.emplace_back("data/member" + std::to_string(i) + ".bin", std::move(bytes));
  }
  media::WriteFile(path, format == "lzh" ? media::EncodeLzh(members) : media::EncodeArchive(format, members));
  return path;
}

void BM_ExtractLastMember(benchmark::State& state, const std::string& format) {
  const std::string archive = BigArchive(format);
  const std::string out = (BenchDir() / "member.bin").string();
  for (auto _ : state) {
    if (ExtractArchiveMember(archive, "DATA\\MEMBER99.BIN", out) != ArchiveResult::kExtracted)
      state.SkipWithError("member not found");
  }
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
}
BENCHMARK_CAPTURE(BM_ExtractLastMember, zip, std::string("zip"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractLastMember, tar, std::string("ustar"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractLastMember, lzh, std::string("lzh"))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velq
