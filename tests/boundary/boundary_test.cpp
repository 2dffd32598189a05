// The engine folders hold the system's own logic and talk to the machine
// only through platform/platform.h. This test reads every file under them
// and fails on any #include of a backend, a toolkit or a standard header
// that reaches the machine.
#include <gtest/gtest.h>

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

// What engine files may include from the project: the engine folders'
// own headers, and platform/platform.h with the small headers it groups
// (read from platform.h itself, so the list cannot drift).
class EngineIncludeRule {
 public:
  explicit EngineIncludeRule(const fs::path& src) : src_(src) {
    seam_.insert("platform/platform.h");
    for (const Include& inc : IncludesOf(src / "platform" / "platform.h"))
      if (inc.delimiter == '"') seam_.insert(inc.name);
  }
  bool Allows(const Include& inc) const {
    if (inc.delimiter == '<') return kEngineStandardHeaders.count(inc.name) == 1;
    if (seam_.count(inc.name) == 1) return true;
    for (const char* folder : kEngineFolders)
      if (inc.name.rfind(std::string(folder) + "/", 0) == 0) return fs::exists(src_ / inc.name);
    return false;
  }
  // "file:line includes name" for every include the rule refuses.
  std::vector<std::string> Violations(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      for (const Include& inc : IncludesOf(entry.path()))
        if (!Allows(inc))
          out.push_back(entry.path().filename().string() + ":" + std::to_string(inc.line) + " includes " + inc.name);
    }
    return out;
  }

 private:
  fs::path src_;
  std::set<std::string> seam_;
};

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
  };
  EXPECT_EQ(rule.Violations(fs::path(VELQ_SOURCE_DIR) / "tests" / "boundary" / "fixture"), expected);
}

// The engine's headers under platform/ are the seam itself: they may include
// nothing but the standard library and each other.
TEST(Boundary, SeamHeadersIncludeNoToolkit) {
  const fs::path platform = fs::path(VELQ_SOURCE_DIR) / "src" / "platform";
  const std::regex include_re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  for (const auto& entry : fs::directory_iterator(platform)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include_re)) continue;
      const std::string name = m[2];
      const bool own = m[1] == "\"" && name.rfind("platform/", 0) == 0;
      const bool standard = m[1] == "<" && StandardHeaders().count(name) == 1;
      EXPECT_TRUE(own || standard) << entry.path() << " includes " << name;
    }
  }
}

}  // namespace
