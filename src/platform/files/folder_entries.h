// Walking a folder without following symbolic links, for the clean-ups
// that remove what a killed run left behind.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace velq {

// Calls `visit(folder_fd, entry_name, entry_stat)` for every entry of the
// folder `name` in the open folder `parent` (AT_FDCWD: the current one),
// which is opened without following a link; false when it cannot be.
// The entry's stat is its own (a link is not followed either).
template <typename Visit>
bool ForEachEntryAt(int parent, const char* name, Visit visit) {
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string child = entry->d_name;
    struct stat st;
    if (child == "." || child == ".." || fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    visit(fd, child, st);
  }
  closedir(dir);
  return true;
}

}  // namespace velq
