/*
 * Builds the table of libav functions on the first LoadLibVideo call; later calls get the same
 * pointer, or the same null, since a failed load is not tried again.
 */
#include "platform/video/lazy_video.h"

#include <string>

namespace velq {
namespace {

constexpr const char* kNames[] = {VELQ_VIDEO_FUNCTIONS(VELQ_LAZY_NAME)};

std::string Soname(const char* base, int major) {
  return std::string(base) + ".so." + std::to_string(major);
}

}  // namespace

const LibVideo* LoadLibVideo() {
  // A function-local static is made once, even with threads.
  static const LibVideo* const table = []() -> const LibVideo* {
    static LibVideo lib;
    // The major versions come from the headers compiled against, so the struct layouts match the
    // library asked for: major 60 gives "libavformat.so.60".
    const std::string format = Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR);
    const std::string codec = Soname("libavcodec", LIBAVCODEC_VERSION_MAJOR);
    const std::string util = Soname("libavutil", LIBAVUTIL_VERSION_MAJOR);
    const std::string scale = Soname("libswscale", LIBSWSCALE_VERSION_MAJOR);
    static_assert(sizeof(LibVideo) == sizeof(void*) * std::size(kNames));
    const bool ok = LoadLazyTable({format.c_str(), codec.c_str(), util.c_str(), scale.c_str()}, kNames,
                                  reinterpret_cast<void**>(&lib), static_cast<int>(std::size(kNames)));
    return ok ? &lib : nullptr;
  }();
  return table;
}

}  // namespace velq
