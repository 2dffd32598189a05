#include "platform/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/files/folder_entries.h"
#include "platform/files/user_dirs.h"

namespace velq {
namespace {

constexpr const char* kPerProcessPrefix = "run-";

std::string Parent(const std::string& dir_with_slash) {
  std::string path = dir_with_slash;
  while (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& dir_with_slash) {
  std::string path = dir_with_slash;
  while (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Deeper than any folder this program makes; a planted deeper tree is
// left alone rather than followed down without end.
constexpr int kMaxRemoveDepth = 16;

// Removes `name` in the open folder `parent` with everything in it, never
// following a symbolic link (a link is removed as the link itself).
void RemoveTreeAt(int parent, const char* name, int depth) {
  const bool folder = ForEachEntryAt(parent, name, [&](int fd, const std::string& child, const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
      unlinkat(fd, child.c_str(), 0);
    else if (depth < kMaxRemoveDepth)
      RemoveTreeAt(fd, child.c_str(), depth + 1);
  });
  unlinkat(parent, name, folder ? AT_REMOVEDIR : 0);
}

// The pid of a per-run folder's name ("run-<pid>"), or 0 when the name is
// not one.
pid_t RunFolderPid(const std::string& name) {
  if (name.rfind(kPerProcessPrefix, 0) != 0) return 0;
  const char* first = name.data() + std::char_traits<char>::length(kPerProcessPrefix);
  const char* end = name.data() + name.size();
  pid_t pid = 0;
  auto [stop, error] = std::from_chars(first, end, pid);
  return error == std::errc() && stop == end && first != end && pid > 0 ? pid : 0;
}

}  // namespace

void RemoveStaleRunFolders(const std::string& base) {
  ForEachEntryAt(AT_FDCWD, base.c_str(), [](int fd, const std::string& name, const struct stat& st) {
    const pid_t pid = RunFolderPid(name);
    if (pid == 0 || pid == getpid() || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return;
    // Only a process that is gone for certain (EPERM: alive, someone else's).
    if (kill(pid, 0) == 0 || errno != ESRCH) return;
    RemoveTreeAt(fd, name.c_str(), 0);
  });
}

std::optional<std::string> CreateTempDirectory(bool per_process) {
  std::optional<std::string> base = UserRuntimeDir();
  if (base) RemoveStaleRunFolders(*base);
  if (base && per_process) base = MakePrivateSubdir(*base, kPerProcessPrefix + std::to_string(getpid()));
  if (base) base = MakePrivateSubdir(*base, "temp");
  if (base) base = MakePrivateSubdir(*base, "Velq");
  return base;
}

void RemoveTempDirectory(const std::string& path) {
  // rmdir removes only an empty directory and never follows a link.
  if (rmdir(path.c_str()) != 0) return;
  const std::string temp = Parent(path);
  const std::string owner = Parent(temp);
  if (BaseName(owner).rfind(kPerProcessPrefix, 0) == 0 && rmdir(temp.c_str()) == 0) rmdir(owner.c_str());
}

}  // namespace velq
