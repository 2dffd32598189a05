// What the engine start puts back of the persistence state: the slot count
// as a freshly made PersistState has it; the switches the define block
// raised and what the files were found to be stay as they were.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "persist/persist.h"
#include "support/reset_fields.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

#define FIELD(path, value) VELQ_RESET_FIELD(PersistState, path, value)

TEST(PersistDefaults, TheEngineStartPutsBackWhatAFreshStateHolds) {
  EngineFixture f;
  Engine& e = f.engine();
  ExpectResetRestores<PersistState>(
      e.persist, [&] { ResetPersistAtEngineStart(e); },
      {
          FIELD(save_slot_count, 3),
      },
      {
          // Once set, these stay set across restarts.
          FIELD(global_save_on, true),
          FIELD(file_log_on, true),
          FIELD(file_log, std::vector<std::string>{"A.BMP"}),
          FIELD(global_file_refused, true),
          FIELD(write_folder, "somewhere/"),
          FIELD(write_folder_chosen, true),
      },
      "the engine start");
}

}  // namespace
}  // namespace velq::test
