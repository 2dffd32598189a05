// The engine folders hold the system's own logic and talk to the machine
// only through the seam: platform/platform.h and the headers beside it at
// the top of platform/. This test reads every file under the engine
// folders and fails on any #include of a backend, a shared backend helper,
// a toolkit or a standard header that reaches the machine; and it reads the
// top of platform/, which must hold the seam's headers and nothing else,
// each including nothing from below the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string>& StandardHeaders() {
  static const std::set<std::string> headers = {"algorithm",     "any",
                                                "array",         "atomic",
                                                "bit",           "bitset",
                                                "cassert",       "cctype",
                                                "cerrno",        "cfloat",
                                                "charconv",      "chrono",
                                                "cinttypes",     "climits",
                                                "cmath",         "compare",
                                                "concepts",      "condition_variable",
                                                "cstdarg",       "cstddef",
                                                "cstdint",       "cstdio",
                                                "cstdlib",       "cstring",
                                                "ctime",         "deque",
                                                "exception",     "filesystem",
                                                "format",        "fstream",
                                                "functional",    "initializer_list",
                                                "iomanip",       "ios",
                                                "iosfwd",        "iostream",
                                                "istream",       "iterator",
                                                "limits",        "list",
                                                "map",           "memory",
                                                "mutex",         "new",
                                                "numeric",       "optional",
                                                "ostream",       "queue",
                                                "random",        "ranges",
                                                "ratio",         "regex",
                                                "set",           "span",
                                                "sstream",       "stack",
                                                "stdexcept",     "string",
                                                "string_view",   "system_error",
                                                "thread",        "tuple",
                                                "type_traits",   "typeinfo",
                                                "unordered_map", "unordered_set",
                                                "utility",       "variant",
                                                "vector",        "version"};
  return headers;
}

namespace fs = std::filesystem;

const char* const kEngineFolders[] = {"core", "shell", "graphics", "text", "sound", "persist"};

// The standard headers engine code may use: containers, algorithms and
// plain computation. Anything that reaches files, streams, the console,
// threads or the clock (<fstream>, <iostream>, <filesystem>, <thread>,
// <cstdio>, <chrono>, ...) belongs behind the platform seam.
const std::set<std::string> kEngineStandardHeaders = {
    "algorithm",     "array",         "bit",     "cmath",       "cstddef",
    "cstdint",       "cstring",       "deque",   "functional",  "initializer_list",
    "limits",        "map",           "memory",  "new",         "numeric",
    "optional",      "span",          "string",  "string_view", "type_traits",
    "unordered_map", "unordered_set", "utility", "vector"};

struct Include {
  char delimiter;  // '<' or '"'
  std::string name;
  int line;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex include_re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    std::smatch m;
    if (std::regex_search(line, m, include_re)) out.push_back({m[1].str()[0], m[2], line_no});
  }
  return out;
}

// The seam: every header engine code may include from platform/. Written
// here rather than read from platform.h, so that a header joins the seam
// only by a change to this list, which a reviewer sees; each is checked
// below to include nothing but the standard library and the others.
const std::set<std::string> kSeamHeaders = {
    "platform/platform.h",    "platform/audio.h",       "platform/controls.h",      "platform/cursor_file.h",
    "platform/diagnostics.h", "platform/dialogs.h",     "platform/encoding.h",      "platform/end_signals.h",
    "platform/files.h",       "platform/fonts.h",       "platform/frame_pacing.h",  "platform/input_dialog.h",
    "platform/movie.h",       "platform/pixel_rect.h",  "platform/player_wait.h",   "platform/plugins.h",
    "platform/run_end.h",     "platform/save_folder.h", "platform/settings.h",      "platform/temp_dir.h",
    "platform/text_out.h",    "platform/window_menu.h", "platform/zeroed_memory.h", "platform/screenshots.h"};

// "file:line includes name" for every include of `file` that `allows`
// refuses.
template <typename Allows>
void AddViolations(const fs::path& file, const Allows& allows, std::vector<std::string>* out) {
  for (const Include& inc : IncludesOf(file))
    if (!allows(inc))
      out->push_back(file.filename().string() + ":" + std::to_string(inc.line) + " includes " + inc.name);
}

// What engine files may include from the project: the engine folders'
// own headers and the seam's.
class EngineIncludeRule {
 public:
  explicit EngineIncludeRule(const fs::path& src) : src_(src) {}
  bool Allows(const Include& inc) const {
    if (inc.delimiter == '<') return kEngineStandardHeaders.count(inc.name) == 1;
    if (kSeamHeaders.count(inc.name) == 1) return true;
    // A climb out of a folder ("core/../platform/...") could reach anything.
    if (inc.name.find("..") != std::string::npos) return false;
    for (const char* folder : kEngineFolders)
      if (inc.name.rfind(std::string(folder) + "/", 0) == 0) return fs::exists(src_ / inc.name);
    return false;
  }
  // "file:line includes name" for every include the rule refuses.
  std::vector<std::string> Violations(const fs::path& folder) const {
    const auto allows = [this](const Include& inc) { return Allows(inc); };
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) AddViolations(entry.path(), allows, &out);
    return out;
  }

 private:
  fs::path src_;
};

// What the top of a platform folder holds: the seam's headers and nothing
// else (no shared helper, no implementation), and each of them includes
// only the standard library and other seam headers, so that nothing from
// below the seam (a backend's header, a toolkit or a codec) reaches engine
// code through it. Its sub-folders are the backends' and are not read.
std::vector<std::string> SeamViolations(const fs::path& platform) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(platform))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const auto allows = [](const Include& inc) {
    return inc.delimiter == '<' ? StandardHeaders().count(inc.name) == 1 : kSeamHeaders.count(inc.name) == 1;
  };
  std::vector<std::string> out;
  for (const fs::path& file : files) {
    if (kSeamHeaders.count("platform/" + file.filename().string()) == 0)
      out.push_back(file.filename().string() + " is not a seam header");
    else
      AddViolations(file, allows, &out);
  }
  return out;
}

TEST(Boundary, EngineFoldersIncludeOnlyEngineSeamAndPlainStandardHeaders) {
  const fs::path src = fs::path(VELQ_SOURCE_DIR) / "src";
  const EngineIncludeRule rule(src);
  for (const char* folder : kEngineFolders) {
    ASSERT_TRUE(fs::is_directory(src / folder)) << folder;
    for (const std::string& v : rule.Violations(src / folder)) ADD_FAILURE() << folder << "/" << v;
  }
}

// The rule itself, on a fixture file that includes one header of each kind.
TEST(Boundary, TheRuleRefusesBackendsAndMachineHeaders) {
  const EngineIncludeRule rule(fs::path(VELQ_SOURCE_DIR) / "src");
  const std::vector<std::string> expected = {
      "bad_includes.cpp:8 includes platform/headless/headless_platform.h",
      "bad_includes.cpp:9 includes platform/desktop/desktop_platform.h",
      "bad_includes.cpp:10 includes graphics/no_such_header.h",
      "bad_includes.cpp:11 includes gtk/gtk.h",
      "bad_includes.cpp:12 includes fstream",
      "bad_includes.cpp:13 includes iostream",
      "bad_includes.cpp:14 includes filesystem",
      "bad_includes.cpp:15 includes thread",
      "bad_includes.cpp:16 includes cstdio",
      "bad_includes.cpp:17 includes platform/files/instance_lock.h",
      "bad_includes.cpp:18 includes platform/common/message_queue.h",
      "bad_includes.cpp:19 includes core/../platform/audio/lazy_libraries.h",
  };
  EXPECT_EQ(rule.Violations(fs::path(VELQ_SOURCE_DIR) / "tests" / "boundary" / "fixture" / "engine"), expected);
}

TEST(Boundary, TheTopOfPlatformHoldsOnlyTheSeam) {
  for (const std::string& v : SeamViolations(fs::path(VELQ_SOURCE_DIR) / "src" / "platform"))
    ADD_FAILURE() << "platform/" << v;
  // Every listed header is there: the list names the seam as it is.
  for (const std::string& header : kSeamHeaders)
    EXPECT_TRUE(fs::is_regular_file(fs::path(VELQ_SOURCE_DIR) / "src" / header)) << header;
}

// The seam's rule on a fixture folder: a listed header that pulls in a
// backend's header, a shared helper and codec and toolkit headers, a helper
// header and an implementation left at the top.
TEST(Boundary, TheSeamRefusesWhatWouldReachBelowIt) {
  const std::vector<std::string> expected = {
      "encoding.cpp is not a seam header",
      "platform.h:8 includes platform/audio/lazy_libraries.h",
      "platform.h:9 includes platform/common/message_queue.h",
      "platform.h:10 includes fluidsynth.h",
      "platform.h:11 includes libavformat/avformat.h",
      "platform.h:12 includes gtk/gtk.h",
      "window_fit.h is not a seam header",
  };
  EXPECT_EQ(SeamViolations(fs::path(VELQ_SOURCE_DIR) / "tests" / "boundary" / "fixture" / "seam"), expected);
}

}  // namespace
