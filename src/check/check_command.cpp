#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "check/check_platform.h"
#include "check/script_check.h"
#include "check/script_checker.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/script_image.h"
#include "core/script_lines.h"
#include "core/variables.h"
#include "graphics/graphics.h"

namespace velq {
namespace {

// One cursor serves the whole list, which arrives in ascending position: Run sorts it, and a label
// failure yields a single entry.
std::vector<std::string> FindingLines(const ScriptImage& script, const std::vector<CheckFinding>& findings) {
  std::vector<std::string> lines;
  ScriptLineCursor cursor(script);
  for (const CheckFinding& finding : findings) {
    const ScriptLocation where = cursor.Locate(finding.pos);
    lines.push_back(where.file + ":" + std::to_string(where.line) + ": " + finding.message);
  }
  return lines;
}

// The lines of UTF-8 files that are not UTF-8, as the loader noted them,
// among the other findings in script order (a note goes before a finding
// on the same line: it may be why the line reads wrong).
void AddEncodingNotes(const ScriptImage& script, std::vector<CheckFinding>& findings) {
  for (const ScriptEncodingNote& note : script.encoding_notes) {
    const auto after = std::find_if(findings.begin(), findings.end(),
                                    [&](const CheckFinding& finding) { return finding.pos >= note.pos; });
    findings.insert(after, CheckFinding{note.pos, note.message, {}, {}});
  }
}

// What a check reads through and the declarations it runs change: put
// back as a start of the engine puts them, with the plugin slots a game
// keeps for its whole run, so each check is the check of one game alone.
void StartCheck(Engine& e) {
  ResetCoreAtEngineStart(e);
  e.core.utf8_conversion_said = false;
  e.core.no_script = false;
  e.core.run_mode = RunMode::kDefine;
  SetGraphicsEngineStartDefaults(e);
  e.graphics.plugin_slots.clear();
}

}  // namespace

CheckReport CheckGameScript() {
  CheckPlatform platform;
  auto engine = std::make_unique<Engine>(platform);
  return CheckGameScript(*engine);
}

CheckReport CheckGameScript(Engine& e) {
  CheckReport report;
  StartCheck(e);
  ReadFailure failure;
  if (!TryLoadScript(e, &failure)) {
    report.failure = Utf8FromSjis(failure.title) + ": " + Utf8FromSjis(failure.message);
    return report;
  }
  std::vector<CheckFinding> findings;
  if (TryScanLabels(e, &failure)) {
    findings = ScriptChecker(e).Run();
  } else {
    // A duplicate label or too many: the game cannot start, and the labels
    // after it are unknown, so nothing else is reported.
    findings = {CheckFinding{e.core.script.pos, FindingText(failure), failure.title, failure.message}};
  }
  for (const CheckFinding& finding : findings) {
    if (finding.title.empty()) continue;
    const ScriptLocation where = LocateInScript(e.core.script, finding.pos);
    report.first_stop = CheckStop{where.file, where.line, finding.title, finding.box};
    break;
  }
  AddEncodingNotes(e.core.script, findings);
  report.findings = FindingLines(e.core.script, findings);
  return report;
}

std::optional<ScriptProblem> FirstStopOfGameScript() {
  const CheckReport report = CheckGameScript();
  if (!report.first_stop) return std::nullopt;
  const CheckStop& stop = *report.first_stop;
  return ScriptProblem{stop.title, stop.message,
                       Sjis(stop.file) + " " + FormatMessage(Sjis("%d行目"), static_cast<long long>(stop.line))};
}

int RunCheckCommand(const std::vector<std::string>& args) {
  // A leading dash is taken for a mistyped option, so a folder named -x has to be given as ./-x.
  if (args.size() > 1 || (!args.empty() && (args[0].empty() || args[0][0] == '-'))) {
    std::fputs("velquorin: usage: velquorin --check [GAME_DIR]\n", stderr);
    return 2;
  }
  const std::string dir = args.empty() ? "." : args[0];
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "velquorin: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  const CheckReport report = CheckGameScript();
  if (!report.failure.empty()) {
    std::fprintf(stderr, "velquorin: %s\n", report.failure.c_str());
    return 1;
  }
  for (const std::string& line : report.findings) std::printf("%s\n", line.c_str());
  // Flushed before the summary so the findings come first when both streams share one terminal.
  std::fflush(stdout);
  if (report.findings.empty()) {
    std::fprintf(stderr, "velquorin: %s: no problems found\n", dir.c_str());
    return 0;
  }
  std::fprintf(stderr, "velquorin: %s: %zu problem%s found\n", dir.c_str(), report.findings.size(),
               report.findings.size() == 1 ? "" : "s");
  return 1;
}

}  // namespace velq
