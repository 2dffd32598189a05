/*
 * Builds per-user folders level by level, checking each through its open descriptor so that the
 * folder tested is the one opened. UserRuntimeDir picks a parent from the environment;
 * MakePrivateSubdir's result can serve as the next parent.
 */
#include "platform/files/user_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velq {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A relative path counts as unset, so the current directory never matters.
const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::optional<std::string> MakePrivateSubdir(const std::string& parent_path, const std::string& name) {
  // O_NOFOLLOW guards only the last component, so a slash in the name could lead through a link.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
  int parent = open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return std::nullopt;
  if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    close(parent);
    return std::nullopt;
  }
  // O_NOFOLLOW: a symbolic link planted under this name is refused, never
  // followed.
  int dir = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  close(parent);
  if (dir < 0) return std::nullopt;
  struct stat st;
  bool ok = fstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  // Mode 0755 leaves 055 here and is tightened; 0700 leaves 0.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(dir, 0700) == 0;
  close(dir);
  if (!ok) return std::nullopt;
  return WithSlash(parent_path) + name + "/";
}

std::optional<std::string> UserRuntimeDir() {
  if (const char* runtime = NonEmptyEnv("XDG_RUNTIME_DIR")) {
    struct stat st;
    // Failing this test falls back to the temporary directory; after it, a refused subfolder is
    // final.
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
      return MakePrivateSubdir(runtime, "velquorin");
  }
  const char* tmp = NonEmptyEnv("TMPDIR");
  return MakePrivateSubdir(tmp ? tmp : "/tmp", "velquorin-" + std::to_string(geteuid()));
}

}  // namespace velq
