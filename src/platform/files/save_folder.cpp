/*
 * Picks the folder a game writes to and sends its reads, writes and time queries there.
 * ChooseWriteFolder probes the current directory and, when that fails, has PerGameFolder build a
 * path from the data home and WriteFolderName. The caller keeps the result and passes it back as
 * `write_folder`; nothing is remembered here. An empty string stands for the game folder, and also
 * for a per-game folder that could not be made.
 */
#include "platform/files/save_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/files.h"
#include "platform/files/user_dirs.h"

namespace velq {
namespace {

// FNV-1a, 64 bits: stable across runs and builds, which a folder name must be.
uint64_t HashOf(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// $XDG_DATA_HOME, else ~/.local/share; created (mode 0700) when missing.
std::optional<std::string> DataHome() {
  std::string base;
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative or empty value is passed over for HOME, which must be absolute too.
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::nullopt;
    base = std::string(home) + "/.local/share";
  }
  std::error_code error;
  std::filesystem::create_directories(base, error);
  if (error) return std::nullopt;
  return base;
}

// Tried rather than asked: access() says yes to root on a read-only mount
// of a folder with write bits, and the write would still fail.
bool CurrentDirectoryWritable() {
  // mkstemp fills in the X's in place, so this is a writable array and unlink gets the real name.
  char name[] = ".velquorin-probe-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return false;
  close(fd);
  unlink(name);
  return true;
}

}  // namespace

// Trailing slashes go first, so "/opt/Foo/" and "/opt/Foo" hash alike and give "Foo-" plus 16 hex
// digits; "/" has no component and becomes "game-" plus its hash.
std::string WriteFolderName(std::string_view game_dir_abs) {
  while (game_dir_abs.size() > 1 && game_dir_abs.back() == '/') game_dir_abs.remove_suffix(1);
  std::string base = SafeFileName(game_dir_abs);
  if (base == "_" || base == "/") base = "game";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashOf(game_dir_abs)));
  return base + "-" + hash;
}

std::string ChooseWriteFolder() {
  if (CurrentDirectoryWritable()) return {};
  const std::string game_dir = CurrentFolder();
  if (game_dir.empty()) return {};
  return PerGameFolder(game_dir);
}

std::string PerGameFolder(const std::string& game_dir) {
  const std::optional<std::string> data_home = DataHome();
  if (!data_home) return {};
  const std::optional<std::string> ours = MakePrivateSubdir(*data_home, "velquorin");
  if (!ours) return {};
  return MakePrivateSubdir(*ours, WriteFolderName(game_dir)).value_or("");
}

std::optional<std::vector<uint8_t>> ReadGameFile(const std::string& write_folder, std::string_view name, size_t limit,
                                                 FileError* why) {
  // Once a copy is found here its result is final: a read error or an exceeded limit does not fall
  // back to the game folder.
  if (!write_folder.empty())
    if (const std::optional<std::string> own = ResolvePath(name, write_folder))
      return ReadBoundedFile(*own, limit, why);
  return ReadWholeFile(name, limit, why);
}

bool WriteGameFile(const std::string& write_folder, std::string_view name, const std::vector<uint8_t>& bytes) {
  return WriteFileAtomically(name, bytes, write_folder);
}

std::optional<LocalFileTime> GameFileTime(const std::string& write_folder, std::string_view name) {
  std::optional<std::string> path;
  if (!write_folder.empty()) path = ResolvePath(name, write_folder);
  if (!path) path = ResolvePath(name);
  struct stat info {};
  if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::tm local{};
  const time_t when = info.st_mtime;
  if (!::localtime_r(&when, &local)) return std::nullopt;
  // tm_mon counts from 0, so January is stored as 1.
  return LocalFileTime{local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace velq
