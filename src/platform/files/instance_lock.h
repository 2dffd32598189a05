// The single-instance lock "KijkuHhat7": an flock on a file of that name in
// the per-user runtime folder. The kernel drops the lock when the holder
// ends, however it ends, so a crashed copy never blocks the next one.
#pragma once

#include <memory>
#include <string>

namespace velq {

inline constexpr const char* kInstanceLockName = "KijkuHhat7";

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock in `dir`; nothing when another holder has it (or the
  // lock file cannot be opened: a symbolic link there is refused).
  static std::unique_ptr<InstanceLock> Acquire(const std::string& dir);

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace velq
