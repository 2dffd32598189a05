#include "platform/zeroed_memory.h"

#include <cstdlib>
#include <new>

namespace velq {

void* AllocateZeroed(size_t bytes) {
  // calloc skips clearing memory it knows is fresh from the kernel.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeZeroed(void* block) {
  std::free(block);
}

}  // namespace velq
