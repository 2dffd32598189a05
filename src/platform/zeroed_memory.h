// Memory the system hands out already zeroed. A large block comes from
// fresh pages, which take no resident memory until something is written
// on them: a picture no one has drawn on yet costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace velq {

// `bytes` of zeroed memory, freed with FreeZeroed; throws std::bad_alloc
// when there is none.
void* AllocateZeroed(size_t bytes);
void FreeZeroed(void* block);

// Memory for pixels, zeroed by the system, whose elements a resize leaves
// as they are: a fresh buffer is already zero, and its pages stay out of
// resident memory until something is drawn on them (a work picture no
// transition has used yet costs nothing). Only pictures resize one (a
// Surface, a decoder's output), and they clear memory they reuse themselves.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateZeroed(n * sizeof(T))); }
  void deallocate(T* p, size_t) { FreeZeroed(p); }
  // Called for elements made without a value (resize): left as they are.
  // Elements made from a value are built the usual way.
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  bool operator==(const ZeroedAllocator&) const = default;
};
using PixelBuffer = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

}  // namespace velq
