// The exception that ends a run is the run's alone: the checker reads a
// script through the readers' non-throwing forms and never catches it to
// go on to the next statement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace velq {
namespace {

namespace fs = std::filesystem;

TEST(ExitCatch, OnlyTheRunCatchesTheExit) {
  const fs::path src = fs::path(VELQ_SOURCE_DIR) / "src";
  const std::regex catch_exit(R"(catch\s*\(\s*const\s+EngineExit)");
  std::map<std::string, int> catches;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, catch_exit)) ++catches[fs::relative(entry.path(), src).generic_string()];
  }
  // The engine run turns the exception into the end of the program; the
  // branch explorer, a run of its own, into the end of one path (and of a
  // game that cannot start); the web export's start of the game, for the
  // title its define block sets, into a title not found.
  const std::map<std::string, int> expected = {
      {"shell/engine_run.cpp", 1}, {"explore/explorer.cpp", 2}, {"export/web_export.cpp", 1}};
  EXPECT_EQ(catches, expected);
}

}  // namespace
}  // namespace velq
