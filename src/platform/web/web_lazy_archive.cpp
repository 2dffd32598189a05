// libarchive is linked into the browser build (there is nothing to load
// there), so its table holds the linked functions from the start and the
// archive provider is the desktop's own, unchanged.
#include "platform/plugins/lazy_archive.h"

namespace velq {

const LibArchive* LoadLibArchive() {
#define VELQ_LINKED_FUNCTION(name) .name = &::name,
  static const LibArchive table{VELQ_ARCHIVE_FUNCTIONS(VELQ_LINKED_FUNCTION)};
#undef VELQ_LINKED_FUNCTION
  return &table;
}

}  // namespace velq
