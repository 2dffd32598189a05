#include "platform/audio/lazy_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace velq {
namespace {

std::string Soname(const char* lib, int major) {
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

std::optional<LibAv> LoadAv() {
  Libraries libs({Soname("avutil", LIBAVUTIL_VERSION_MAJOR), Soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                  Soname("avcodec", LIBAVCODEC_VERSION_MAJOR), Soname("avformat", LIBAVFORMAT_VERSION_MAJOR)},
                 "CD tracks and packed sounds do not play");
  if (!libs.Complete()) return std::nullopt;
  LibAv loaded;
  VELQ_LIBAV_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  loaded.av_log_set_level(AV_LOG_QUIET);
  return loaded;
}

std::optional<LibFluid> LoadFluid() {
  // The library version of FluidSynth 2.2 and later.
  Libraries libs({"libfluidsynth.so.3"}, "MIDI does not play");
  if (!libs.Complete()) return std::nullopt;
  LibFluid loaded;
  VELQ_FLUID_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

std::optional<LibSdl> LoadSdl() {
  Libraries libs({"libSDL2-2.0.so.0"}, "the game plays silently and game controllers are not read");
  if (!libs.Complete()) return std::nullopt;
  LibSdl loaded;
  VELQ_SDL_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

std::optional<LibMpg123> LoadMpg123() {
  Libraries libs({"libmpg123.so.0"}, "MP3 does not play");
  if (!libs.Complete()) return std::nullopt;
  LibMpg123 loaded;
  VELQ_MPG123_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

}  // namespace

const LibAv* LoadLibAv() {
  static const std::optional<LibAv> av = LoadAv();
  return av ? &*av : nullptr;
}

const LibFluid* LoadLibFluid() {
  static const std::optional<LibFluid> fluid = LoadFluid();
  return fluid ? &*fluid : nullptr;
}

const LibMpg123* LoadLibMpg123() {
  static const std::optional<LibMpg123> mpg123 = LoadMpg123();
  return mpg123 ? &*mpg123 : nullptr;
}

const LibSdl* LoadLibSdl() {
  static const std::optional<LibSdl> sdl = LoadSdl();
  return sdl ? &*sdl : nullptr;
}

}  // namespace velq
