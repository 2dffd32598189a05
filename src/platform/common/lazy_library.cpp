/*
 * Opens the libraries in the order given, then fills the table name by name from the first handle
 * that has the symbol.
 */
#include "platform/common/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <vector>

namespace velq {

bool LoadLazyTable(std::initializer_list<const char*> libraries, const char* const* names, void** table, int count) {
  std::vector<void*> handles;
  for (const char* library : libraries) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "velquorin: cannot load %s\n", library);
      return false;
    }
    handles.push_back(handle);  // kept for the rest of the process
  }
  for (int i = 0; i < count; ++i) {
    for (void* handle : handles)
      if ((table[i] = dlsym(handle, names[i]))) break;
    if (!table[i]) {
      std::fprintf(stderr, "velquorin: no %s in the libraries it needs\n", names[i]);
      // Entries before i stay filled, so a caller must go by the result, not by a non-null
      // pointer.
      return false;
    }
  }
  return true;
}

}  // namespace velq
