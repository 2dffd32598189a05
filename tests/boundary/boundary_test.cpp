// The engine folders hold the system's own logic and talk to the machine
// only through platform/. This test reads every file under them and fails
// on any #include that is neither the project's own header nor a header of
// the C++ standard library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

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

TEST(Boundary, EngineFoldersIncludeOnlyProjectAndStandardHeaders) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(VELQ_SOURCE_DIR) / "src";
  const std::regex include_re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  int files = 0;
  for (const char* folder : {"core", "shell", "graphics", "text", "sound", "persist"}) {
    for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      int line_no = 0;
      while (std::getline(in, line)) {
        ++line_no;
        std::smatch m;
        if (!std::regex_search(line, m, include_re)) continue;
        const std::string name = m[2];
        const bool own = m[1] == "\"" && fs::exists(src / name);
        const bool standard = m[1] == "<" && StandardHeaders().count(name) == 1;
        EXPECT_TRUE(own || standard) << entry.path() << ":" << line_no << " includes " << name;
      }
    }
  }
  EXPECT_GT(files, 0);
}

// The engine's headers under platform/ are the seam itself: they may include
// nothing but the standard library and each other.
TEST(Boundary, SeamHeadersIncludeNoToolkit) {
  namespace fs = std::filesystem;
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
