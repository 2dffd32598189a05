// Persistence switches and the file log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq {

struct PersistState {
  int32_t global_save_on = 0;         // globalon
  int32_t file_log_on = 0;            // filelog
  int32_t save_slot_count = 9;        // savenumber
  std::vector<std::string> file_log;  // names of pictures seen, upper-cased
  // A file refused at the last read (damaged or foreign) is not written
  // over at the end of the run.
  bool global_file_refused = false;
  bool file_log_refused = false;
  bool environment_refused = false;
};

}  // namespace velq
