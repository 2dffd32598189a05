// Memory the system hands out already zeroed. A large block comes from
// fresh pages, which take no resident memory until something is written
// on them: a picture no one has drawn on yet costs nothing.
#pragma once

#include <cstddef>

namespace velq {

// `bytes` of zeroed memory, freed with FreeZeroed; throws std::bad_alloc
// when there is none.
void* AllocateZeroed(size_t bytes);
void FreeZeroed(void* block);

}  // namespace velq
