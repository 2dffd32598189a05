#include "platform/save_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/files/folder_entries.h"
#include "platform/files/user_dirs.h"

namespace velq {
namespace {

// A name on disk holds at most 255 bytes; the folder's name adds "-" and
// 16 hex digits of hash to the game folder's own.
constexpr size_t kMaxWriteFolderBaseBytes = 255 - 17;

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

// The longest prefix of `name` of at most `max_bytes` that does not end
// inside a UTF-8 character (names on disk are UTF-8).
std::string CutOnWholeCharacter(const std::string& name, size_t max_bytes) {
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the temporary `name` of the open folder `folder` unless its
// writer still holds its lock. `seen` is what the look found there: a file
// swapped for another since is left alone, and neither the open nor the
// removal follows a link.
bool RemoveUnlessLocked(int folder, const std::string& name, const struct stat& seen) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool removed = false;
  if (fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = unlinkat(folder, name.c_str(), 0) == 0;
  close(fd);
  return removed;
}

}  // namespace

std::string WriteFolderName(std::string_view game_dir_abs) {
  while (game_dir_abs.size() > 1 && game_dir_abs.back() == '/') game_dir_abs.remove_suffix(1);
  std::string base = SafeFileName(game_dir_abs);
  if (base == "_" || base == "/") base = "game";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashOf(game_dir_abs)));
  // The hash keeps a cut name apart from every other; names that fit were
  // never cut, so folders made before stay where they are.
  if (base.size() > kMaxWriteFolderBaseBytes) base = CutOnWholeCharacter(base, kMaxWriteFolderBaseBytes);
  return base + "-" + hash;
}

std::string ChooseWriteFolder() {
  if (CurrentDirectoryWritable()) return {};
  const std::string game_dir = CurrentFolder();
  if (game_dir.empty()) return {};
  std::string folder = PerGameFolder(game_dir);
  // Otherwise every save fails with a box that cannot say why.
  if (folder.empty()) {
    const std::optional<std::string> data_home = DataHome();
    Diagnostic("the game folder cannot be written, and no folder of its own could be made " +
               (data_home ? "in " + *data_home + "/velquorin/" : std::string("(no usable $XDG_DATA_HOME or $HOME)")) +
               "; saving will fail");
  }
  return folder;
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

bool GameFileIsInWriteFolder(const std::string& write_folder, std::string_view name) {
  return write_folder.empty() || ResolvePath(name, write_folder).has_value();
}

bool WriteGameFile(const std::string& write_folder, std::string_view name, const std::vector<uint8_t>& bytes) {
  return WriteFileAtomically(name, bytes, write_folder);
}

int RemoveLeftTemporaries(const std::string& write_folder, const std::function<bool(std::string_view)>& is_ours) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int removed = 0;
  ForEachEntryAt(AT_FDCWD, write_folder.empty() ? "." : write_folder.c_str(),
                 [&](int folder, const std::string& name, const struct stat& st) {
                   if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || !Before(st.st_mtim, now)) return;
                   if (is_ours(name) && RemoveUnlessLocked(folder, name, st)) ++removed;
                 });
  return removed;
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
