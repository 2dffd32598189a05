/*
 * Fills one table of libarchive function pointers on the first call and keeps the outcome, so a
 * failed load is not tried again.
 */
#include "platform/plugins/lazy_archive.h"

#include <iterator>

namespace velq {
namespace {

constexpr const char* kNames[] = {VELQ_ARCHIVE_FUNCTIONS(VELQ_LAZY_NAME)};

}  // namespace

const LibArchive* LoadLibArchive() {
  static const LibArchive* const table = []() -> const LibArchive* {
    static LibArchive lib;
    // The table is filled as a plain array of pointers, slot by slot in the order of the names.
    static_assert(sizeof(LibArchive) == sizeof(void*) * std::size(kNames));
    const bool ok = LoadLazyTable({"libarchive.so.13"}, kNames, reinterpret_cast<void**>(&lib),
                                  static_cast<int>(std::size(kNames)));
    return ok ? &lib : nullptr;
  }();
  return table;
}

}  // namespace velq
