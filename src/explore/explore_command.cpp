// The --explore command line and what it writes: the summary on standard
// output, the JSON report and the translators' list of lines.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "explore/explorer.h"
#include "platform/common/json_text.h"
#include "platform/files.h"

namespace velq {
namespace {

// Scripts can tell outcomes apart by exit status: 2 for a bad command line, an unreadable answers
// file or a directory that cannot be entered, 1 when the game cannot start or a fatal error was
// found, 3 when a limit stopped the search, 0 otherwise.
constexpr int kUsageStatus = 2;

// Returns the status itself, so a caller can report and leave in one statement.
int Usage(const std::string& message) {
  std::fprintf(
      stderr,
      "velquorin: %s\nusage: velquorin --explore [--report FILE] [--lines FILE] [--shots DIR] [--answers FILE] "
      "[--max-paths N] [--max-ms MS] [GAME_DIR]\n",
      message.c_str());
  return kUsageStatus;
}

// The whole text must be the number: "12x" stops at the x and fails, as do "-1" and a value past
// 64 bits. A failed parse may still have written *out, so callers use it only on true.
bool ParseCount(const std::string& text, uint64_t* out) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, *out);
  return !text.empty() && error == std::errc() && stop == end;
}

// Names on the command line are relative to where the program started.
std::string Absolute(const std::string& path) {
  // With an error code the call does not throw; on failure the name is used as given.
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

// Steps "Yes" and "No" give "Yes" > "No", each in its own quotes.
std::string PathText(const std::vector<PathStep>& path) {
  if (path.empty()) return "(before any choice)";
  std::string out;
  for (const PathStep& step : path) out += (out.empty() ? "\"" : " > \"") + step.text + "\"";
  return out;
}

void PrintSummary(const ExploreResult& r) {
  std::printf("paths: %llu (%llu joined an explored state)\n", static_cast<unsigned long long>(r.paths),
              static_cast<unsigned long long>(r.joined));
  std::printf("distinct endings: %llu\n", static_cast<unsigned long long>(r.endings));
  // `limit` holds the option that ended the search, such as --max-ms, and is empty when the search
  // ran to its end.
  if (!r.limit.empty()) std::printf("stopped by %s before every path was explored\n", r.limit.c_str());
  std::printf("fatal errors: %zu\n", r.fatals.size());
  for (const ExploreFatal& f : r.fatals)
    std::printf("  %s: %s\n    after: %s\n", f.place.c_str(), f.message.c_str(), PathText(f.path).c_str());
  std::printf("labels never reached: %zu\n", r.unreached_labels.size());
  for (const ExplorePlace& p : r.unreached_labels) std::printf("  %s: %s\n", p.place.c_str(), p.text.c_str());
  std::printf("text lines never shown: %zu\n", r.unshown_lines.size());
  for (const ExplorePlace& p : r.unshown_lines) std::printf("  %s: %s\n", p.place.c_str(), p.text.c_str());
}

// `key` goes in unescaped, so it must be a plain literal; places and texts are escaped by
// JsonString.
std::string PlacesJson(const std::vector<ExplorePlace>& places, const char* key) {
  std::string out = "[";
  for (size_t i = 0; i < places.size(); ++i)
    out += std::string(i ? "," : "") + "{\"place\":" + JsonString(places[i].place) + ",\"" + key +
           "\":" + JsonString(places[i].text) + "}";
  return out + "]";
}

// "complete" and "limit" both come from `r.limit`: an empty one gives true and null, --max-paths
// gives false and that name.
std::string ReportJson(const ExploreResult& r) {
  std::ostringstream o;
  o << "{\"paths\":" << r.paths << ",\"joined\":" << r.joined << ",\"endings\":" << r.endings
    << ",\"complete\":" << (r.limit.empty() ? "true" : "false")
    << ",\"limit\":" << (r.limit.empty() ? "null" : JsonString(r.limit)) << ",\"fatal\":[";
  for (size_t i = 0; i < r.fatals.size(); ++i) {
    const ExploreFatal& f = r.fatals[i];
    o << (i ? "," : "") << "{\"place\":" << JsonString(f.place) << ",\"message\":" << JsonString(f.message)
      << ",\"path\":[";
    for (size_t j = 0; j < f.path.size(); ++j)
      o << (j ? "," : "") << "{\"text\":" << JsonString(f.path[j].text) << ",\"index\":" << f.path[j].index << "}";
    o << "]}";
  }
  o << "],\"unreached_labels\":" << PlacesJson(r.unreached_labels, "label")
    << ",\"unshown_lines\":" << PlacesJson(r.unshown_lines, "text") << "}\n";
  return o.str();
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The flush brings a failed write to light here, while it can still be reported; a file that
  // never opened fails the same test.
  if (out.flush()) return true;
  std::fprintf(stderr, "velquorin: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int RunExploreCommand(const std::vector<std::string>& args) {
  ExploreOptions options;
  std::string answers_file;
  bool have_dir = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    // Takes the next argument and moves `i` past it, so the loop does not read it again as an
    // option. A missing or empty value leaves both `i` and *out alone.
    auto value = [&](std::string* out) {
      if (!has_value || args[i + 1].empty()) return false;
      *out = Absolute(args[++i]);
      return true;
    };
    if (a == "--report" || a == "--lines" || a == "--shots" || a == "--answers") {
      std::string* out = a == "--report"  ? &options.report_file
                         : a == "--lines" ? &options.lines_file
                         : a == "--shots" ? &options.shots_dir
                                          : &answers_file;
      if (!value(out)) return Usage(a + " needs a file name");
    } else if (a == "--max-paths") {
      if (!has_value || !ParseCount(args[++i], &options.max_paths) || options.max_paths == 0)
        return Usage("--max-paths needs a whole number above 0");
    } else if (a == "--max-ms") {
      // Parsed aside, so the limit is set only from a valid number; unlike --max-paths, 0 is
      // accepted.
      uint64_t ms = 0;
      if (!has_value || !ParseCount(args[++i], &ms)) return Usage("--max-ms needs a time in milliseconds");
      options.max_ms = ms;
    } else if (!a.empty() && a[0] != '-' && !have_dir) {
      // Kept as typed, since chdir resolves it from the starting directory; a second directory
      // falls through to the error below.
      options.game_dir = a;
      have_dir = true;
    } else {
      return Usage("bad argument '" + a + "'");
    }
  }
  if (!answers_file.empty()) {
    auto bytes = ReadBoundedFile(answers_file, kTextFileLimit);
    if (!bytes) return Usage("cannot read " + answers_file);
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    // Each line is one answer, blank lines included; an empty file leaves the list empty, and the
    // explorer then offers its built-in answers.
    for (std::string line; std::getline(lines, line);) {
      // Files with CRLF line ends would otherwise carry the carriage return into the answer.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      options.answers.push_back(line);
    }
  }
  // From here relative names mean the game's directory, which is why the file options were made
  // absolute first.
  if (chdir(options.game_dir.c_str()) != 0) return Usage("cannot enter " + options.game_dir);
  const ExploreResult r = Explore(options);
  if (!r.start_error.empty()) {
    std::fprintf(stderr, "velquorin: %s\n", r.start_error.c_str());
    return 1;
  }
  PrintSummary(r);
  if (!options.report_file.empty()) WriteText(options.report_file, ReportJson(r));
  if (!options.lines_file.empty()) {
    // One line per text, place and words parted by a tab, in the order of their offsets in the
    // script.
    std::string text;
    for (const ExplorePlace& p : r.lines) text += p.place + "\t" + p.text + "\n";
    WriteText(options.lines_file, text);
  }
  // Fatal errors outrank a limit: a run with both returns 1.
  if (!r.fatals.empty()) return 1;
  return r.limit.empty() ? 0 : 3;
}

}  // namespace velq
