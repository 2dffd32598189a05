#include "platform/web/web_game_source.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/plugins/zip_reader.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// What the browser's memory can hold of a game, all files together.
constexpr uint64_t kMaxGameBytes = uint64_t{1} << 30;

// A .zip of a game usually holds the game's folder itself: a lone folder
// at the top (nothing else beside it) is the game.
fs::path GameRoot(const fs::path& unpacked) {
  std::error_code error;
  fs::path only;
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(unpacked, error)) {
    only = entry.path();
    ++count;
  }
  return count == 1 && fs::is_directory(only, error) ? only : unpacked;
}

std::string Unpack(const std::string& zip_path, const fs::path& into) {
  const int fd = ::open(zip_path.c_str(), O_RDONLY | O_CLOEXEC);
  std::optional<ZipSource> source = fd >= 0 ? ZipSourceFromFd(fd) : std::nullopt;
  std::optional<ZipArchive> archive = source ? ZipArchive::Open(std::move(*source)) : std::nullopt;
  std::string problem;
  ZipUnpackReport report;
  if (!archive)
    problem = "That file is no ZIP archive that can be read.";
  else if (!ZipUnpackAll(*archive, into.string() + "/", kMaxGameBytes, &report))
    problem = "That game is too large to play in the browser.";
  else if (report.written == 0)
    problem = "That archive holds no file that can be used.";
  if (fd >= 0) ::close(fd);
  return problem;
}

EM_JS(void, VelqSetGameProblem, (const char* utf8), { Module.velqGameProblem = UTF8ToString(utf8); });

}  // namespace

bool UnpackGameZip(const std::string& zip_path, const std::string& game_dir, std::string* problem) {
  const fs::path unpacked = game_dir + ".unpacking";
  std::error_code error;
  fs::remove_all(unpacked, error);
  fs::create_directories(unpacked, error);
  *problem = Unpack(zip_path, unpacked);
  ::unlink(zip_path.c_str());
  if (problem->empty()) {
    fs::remove_all(game_dir, error);
    fs::rename(GameRoot(unpacked), game_dir, error);
    if (error) *problem = "The game's files could not be put in place (" + error.message() + ").";
  }
  fs::remove_all(unpacked, error);
  return problem->empty();
}

}  // namespace velq

// The page's call once the player has given a .zip, written to
// /incoming.zip: 1 when /game holds the game, else 0 with the reason in
// Module.velqGameProblem. Called directly, not through ccall, which takes
// the pending wait of main for one this call started.
extern "C" EMSCRIPTEN_KEEPALIVE int velq_web_unpack_game_zip() {
  std::string problem;
  if (velq::UnpackGameZip("/incoming.zip", "/game", &problem)) return 1;
  velq::VelqSetGameProblem(problem.c_str());
  return 0;
}
