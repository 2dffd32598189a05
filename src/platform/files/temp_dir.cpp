#include "platform/files/temp_dir.h"

#include <unistd.h>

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

}  // namespace

std::optional<std::string> CreateTempDirectory(bool per_process) {
  std::optional<std::string> base = UserRuntimeDir();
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
