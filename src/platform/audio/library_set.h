// The libraries a lazily loaded table is looked up in (lazy_libraries.cpp,
// lazy_device_libraries.cpp).
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace velq {

inline std::string Soname(const char* lib, int major) {
  return "lib" + std::string(lib) + ".so." + std::to_string(major);
}

// Opens the libraries (the versions the program was built against, whose
// ABI it speaks); the handles stay open to the end of the process.
class Libraries {
 public:
  Libraries(std::initializer_list<std::string> names, const char* what) {
    for (const std::string& name : names) {
      void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        std::fprintf(stderr, "velquorin: cannot load %s; %s\n", name.c_str(), what);
        complete_ = false;
        return;
      }
      handles_.push_back(handle);
    }
  }
  template <typename F>
  void Find(F*& out, const char* name) {
    out = nullptr;
    for (void* h : handles_)
      if (void* f = dlsym(h, name)) {
        out = reinterpret_cast<F*>(f);
        return;
      }
    complete_ = false;
  }
  bool Complete() const { return complete_; }

 private:
  std::vector<void*> handles_;
  bool complete_ = true;
};

#define VELQ_LAZY_FIND(name) libs.Find(loaded.name, #name);

}  // namespace velq
