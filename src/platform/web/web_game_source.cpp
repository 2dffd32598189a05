#include "platform/web/web_game_source.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/plugins/zip_reader.h"

namespace velq {
namespace {

namespace fs = std::filesystem;

// Where the page's files land first; the game's folder is then found in
// it and moved to /game.
constexpr const char* kIncoming = "/incoming";
constexpr const char* kIncomingZip = "/incoming.zip";
// What the browser's memory can hold of a game, all files together.
constexpr uint64_t kMaxGameBytes = uint64_t{1} << 30;

enum GameKind : int { kFailed = -1, kFiles = 1, kZip = 2 };

// Asks the page for the game. Files are written below `incoming` (their
// paths were cleaned by the page as the ZIP reader cleans a member's), a
// .zip to `zip_path`. The title and a failure's message wait in the page.
EM_ASYNC_JS(int, VelqTakeGame, (const char* incoming_utf8, const char* zip_path_utf8), {
  const incoming = UTF8ToString(incoming_utf8);
  Module.velqGameProblem = "";
  try {
    const game = await Module.velqGameSource.take();
    Module.velqGameTitle = String(game.title || "");
    if (game.zip) {
      FS.writeFile(UTF8ToString(zip_path_utf8), game.zip);
      return 2;
    }
    FS.mkdirTree(incoming);
    for (const file of game.files) {
      const path = Module.velqGameSource.cleanPath(file.path);
      if (path == = null) continue;
      const slash = path.lastIndexOf("/");
      if (slash > 0) FS.mkdirTree(incoming + "/" + path.slice(0, slash));
      FS.writeFile(incoming + "/" + path, file.bytes);
    }
    return 1;
  } catch (e) {
    Module.velqGameProblem = String(e && e.message ? e.message : e);
    return -1;
  }
});

EM_JS(int, VelqPageStringLength, (int which), {
  const text = which == = 0 ? Module.velqGameTitle : Module.velqGameProblem;
  return lengthBytesUTF8(text || "");
});
EM_JS(void, VelqPageString, (int which, char* out, int size),
      { stringToUTF8((which == = 0 ? Module.velqGameTitle : Module.velqGameProblem) || "", out, size); });
EM_JS(void, VelqRefuseGame, (const char* why), {
  if (Module.velqGameSource) Module.velqGameSource.refuse(UTF8ToString(why));
});

std::string PageString(int which) {
  const int bytes = VelqPageStringLength(which);
  std::string out(static_cast<size_t>(bytes) + 1, '\0');
  VelqPageString(which, out.data(), bytes + 1);
  out.resize(static_cast<size_t>(bytes));
  return out;
}

// A .zip of a game usually holds the game's folder itself: a lone folder
// at the top (nothing else beside it) is the game.
fs::path GameRoot(const fs::path& incoming) {
  std::error_code error;
  fs::path only;
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(incoming, error)) {
    only = entry.path();
    ++count;
  }
  return count == 1 && fs::is_directory(only, error) ? only : incoming;
}

std::string UnpackZip() {
  const int fd = ::open(kIncomingZip, O_RDONLY | O_CLOEXEC);
  std::optional<ZipSource> source = fd >= 0 ? ZipSourceFromFd(fd) : std::nullopt;
  std::optional<ZipArchive> archive = source ? ZipArchive::Open(std::move(*source)) : std::nullopt;
  std::string problem;
  if (!archive) {
    problem = "That file is no ZIP archive we can read.";
  } else {
    fs::create_directories(kIncoming);
    ZipUnpackReport report;
    if (!ZipUnpackAll(*archive, std::string(kIncoming) + "/", kMaxGameBytes, &report))
      problem = "That game is too large to play in the browser.";
    else if (report.written == 0)
      problem = "That archive holds no file we can use.";
  }
  if (fd >= 0) ::close(fd);
  ::unlink(kIncomingZip);
  return problem;
}

}  // namespace

std::optional<WebGame> TakeWebGame(std::string* problem) {
  for (;;) {
    std::error_code error;
    fs::remove_all(kIncoming, error);
    const int kind = VelqTakeGame(kIncoming, kIncomingZip);
    if (kind == kFailed) {
      *problem = "The game could not be loaded: " + PageString(1);
      return std::nullopt;
    }
    if (kind == kZip) {
      if (const std::string why = UnpackZip(); !why.empty()) {
        VelqRefuseGame(why.c_str());
        continue;
      }
    }
    fs::remove_all(kWebGameFolder, error);
    fs::rename(GameRoot(kIncoming), kWebGameFolder, error);
    if (error) {
      *problem = "The game's files could not be put in place: " + error.message();
      return std::nullopt;
    }
    fs::remove_all(kIncoming, error);
    return WebGame{PageString(0), kWebGameFolder};
  }
}

}  // namespace velq
