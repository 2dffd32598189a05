// libarchive's reading functions, loaded with the first archive lookup.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "platform/common/lazy_library.h"

namespace velq {

#define VELQ_ARCHIVE_FUNCTIONS(X)                                                                   \
  X(archive_entry_filetype)                                                                         \
  X(archive_entry_pathname) X(archive_entry_size) X(archive_entry_size_is_set) X(archive_read_data) \
      X(archive_read_free) X(archive_read_new) X(archive_read_next_header) X(archive_read_open_fd)  \
          X(archive_read_open_memory) X(archive_read_support_filter_all) X(archive_read_support_format_all)

struct LibArchive {
  VELQ_ARCHIVE_FUNCTIONS(VELQ_LAZY_POINTER)
};

// Loaded once for the whole process; nothing when the library is missing.
const LibArchive* LoadLibArchive();

}  // namespace velq
