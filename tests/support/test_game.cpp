/*
 * Plays small games for tests in two ways. One forks and executes the engine binary on a temporary
 * folder, then collects its output and exit status; the other builds an engine inside the test
 * process over a headless platform that logs to a temporary file. Either way the outcome is read
 * from a transcript, and screenshots can be loaded to check single pixels.
 */
#include "support/test_game.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/fatal.h"
#include "platform/encoding.h"
#include "platform/fonts.h"

namespace velq::test {
namespace fs = std::filesystem;

TempGame::TempGame() {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("velq-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(dir_);
}

TempGame::~TempGame() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void TempGame::WriteScript(const std::string& name, const std::string& utf8) {
  WriteBytes(name, Sjis(utf8));
}

// Makes parent folders first, so a name such as "cd/track02.wav" works.
void TempGame::WriteBytes(const std::string& name, const std::string& bytes) {
  fs::path p = dir_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempGame::ReadBytes(const std::string& name) const {
  return ReadWholeFile(dir_ / name);
}

std::string ReadSource(const std::string& relative) {
  return ReadWholeFile(std::filesystem::path(VELQ_SOURCE_DIR) / relative);
}

// Matches the kind only at the first space, so the same words inside a payload don't count. For
// "500 text: A" the space is at 3, the marker is 7 long and the payload starts at 10.
std::vector<std::string> RunResult::Lines(const std::string& kind) const {
  std::vector<std::string> out;
  std::istringstream in(transcript);
  std::string line;
  const std::string marker = " " + kind + ": ";
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    if (sp != std::string::npos && line.compare(sp, marker.size(), marker) == 0)
      out.push_back(line.substr(sp + marker.size()));
  }
  return out;
}

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The input script lies in the game folder only during the run; empty input passes no --input at
// all.
RunResult RunHeadless(const TempGame& game, const std::vector<std::string>& extra_args, const std::string& input) {
  const fs::path in_file = game.dir() / ".input";
  std::vector<std::string> args = {"--headless"};
  if (!input.empty()) {
    std::ofstream(in_file) << input;
    args.push_back("--input");
    args.push_back(in_file.string());
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.push_back(game.dir().string());
  RunResult r = RunProgram(args, game.dir());
  fs::remove(in_file);
  return r;
}

RunResult RunProgram(const std::vector<std::string>& program_args, const fs::path& scratch) {
  const fs::path out_file = scratch / ".stdout";
  const fs::path err_file = scratch / ".stderr";
  std::vector<std::string> args = {VELQ_BINARY};
  args.insert(args.end(), program_args.begin(), program_args.end());
  pid_t pid = fork();
  if (pid == 0) {
    FILE* o = std::freopen(out_file.c_str(), "w", stdout);
    FILE* e = std::freopen(err_file.c_str(), "w", stderr);
    (void)o;
    (void)e;
    // These pointers borrow from `args`, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult r;
  // A run killed by a signal gives 128 plus its number: SIGSEGV (11) gives 139.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.transcript = Slurp(out_file);
  r.errors = Slurp(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return r;
}

// Built in order of dependence: the platform takes the glyph renderer, the engine the platform. A
// bad input script fails the test but construction goes on.
EngineFixture::EngineFixture(const std::string& input, std::optional<uint32_t> until_ms, const HeadlessMaker& make) {
  transcript_ = std::tmpfile();
  std::vector<InputEvent> events;
  std::string error;
  if (!ParseInputScript(input, &events, &error)) ADD_FAILURE() << error;
  glyphs_ = CreateGlyphRenderer();
  HeadlessOptions options;
  options.until_ms = until_ms;
  options.transcript = transcript_;
  platform_ = make ? make(options, std::move(events), *glyphs_)
                   : std::make_unique<HeadlessPlatform>(options, std::move(events), *glyphs_);
  engine_ = std::make_unique<Engine>(*platform_);
}

// Tears down in reverse, closing the transcript only once its users are gone.
EngineFixture::~EngineFixture() {
  engine_.reset();
  platform_.reset();
  if (transcript_) std::fclose(transcript_);
}

std::string EngineFixture::FatalOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const EngineExit&) {
    const std::string t = Transcript();
    const size_t at = t.rfind("fatal: ");
    // In "1200 fatal: a: b" the match is at 5, so the payload starts at 12, past the 7 characters
    // of "fatal: ".
    return at == std::string::npos ? "exit" : t.substr(at + 7, t.find('\n', at) - at - 7);
  }
  return "";
}

std::string EngineFixture::Transcript() {
  std::fflush(transcript_);
  long size = std::ftell(transcript_);
  std::string text(static_cast<size_t>(size), '\0');
  std::rewind(transcript_);
  size_t n = std::fread(text.data(), 1, text.size(), transcript_);
  text.resize(n);
  // Back to the end, so later output appends and the next ftell gives the full size.
  std::fseek(transcript_, 0, SEEK_END);
  return text;
}

bool PngImage::Load(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it.
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

// The point must lie inside the picture; nothing checks it. With width 640, (21, 29) starts at
// byte (29 * 640 + 21) * 3 = 55743.
uint32_t PngImage::At(int x, int y) const {
  const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

}  // namespace velq::test
