// The browser has no shared libraries to load. The desktop loads libav,
// FluidSynth and libarchive when a game first needs them; here every load
// fails at once, and the loaders say on the console what does not play
// ("cannot load libfluidsynth.so.3; MIDI does not play"), as on a desktop
// without those libraries, and the game goes on. (emscripten's own dlopen
// stops the program instead when it is not built for dynamic linking.)
#include <dlfcn.h>

extern "C" {

void* dlopen(const char*, int) {
  return nullptr;
}

void* dlsym(void*, const char*) {
  return nullptr;
}

int dlclose(void*) {
  return 0;
}

}  // extern "C"
