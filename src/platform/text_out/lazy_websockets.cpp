#include "platform/text_out/lazy_websockets.h"

#include <iterator>

namespace velq {
namespace {

constexpr const char* kNames[] = {VELQ_WEBSOCKETS_FUNCTIONS(VELQ_LAZY_NAME)};

}  // namespace

const LibWebsockets* LoadLibWebsockets() {
  static const LibWebsockets* const table = []() -> const LibWebsockets* {
    static LibWebsockets lib;
    static_assert(sizeof(LibWebsockets) == sizeof(void*) * std::size(kNames));
    // The version the program was built against, whose ABI it speaks.
    const bool ok = LoadLazyTable({VELQ_WEBSOCKETS_SONAME}, kNames, reinterpret_cast<void**>(&lib),
                                  static_cast<int>(std::size(kNames)));
    return ok ? &lib : nullptr;
  }();
  return table;
}

}  // namespace velq
