// Persistence switches and the file log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq {

struct PersistState {
  bool global_save_on = false;        // globalon
  bool file_log_on = false;           // filelog
  int32_t save_slot_count = 9;        // savenumber
  std::vector<std::string> file_log;  // names of pictures seen
};

}  // namespace velq
