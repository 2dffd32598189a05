// velquorin: plays a game folder in a window, or headless.
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/script_check.h"
#include "core/engine.h"
#include "explore/explorer.h"
#include "export/web_export.h"
#include "platform/common/window_fit.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/files/instance_lock.h"
#include "platform/files/user_dirs.h"
#include "platform/fonts.h"
#include "platform/fonts/glyphs_in_background.h"
#include "platform/headless/headless_platform.h"
#include "platform/text_out/text_server.h"
#include "shell/shell.h"

namespace {

constexpr const char* kUsage =
    "usage: velquorin [--scale N] [--text-server[=PORT]] [GAME_DIR]\n"
    "       velquorin --headless [--input FILE] [--until MS] [--screenshot FILE] [--text-server[=PORT]] [GAME_DIR]\n"
    "       velquorin --check [GAME_DIR]\n"
    "       velquorin --explore [--report FILE] [--lines FILE] [--shots DIR] [--answers FILE]\n"
    "                           [--max-paths N] [--max-ms MS] [GAME_DIR]\n"
    "       velquorin --export-web GAME_DIR OUT_DIR\n"
    "       velquorin --help | --version\n";

// The rest of --help: each option, the input file's events, and where to
// read more.
constexpr const char* kHelp =
    "\n"
    "Plays the game in GAME_DIR (default: the current directory) in a 640x480 window.\n"
    "\n"
    "  -h, --help          show this help\n"
    "  -V, -v, --version   show the version\n"
    "  --scale N           start the window at N times 640x480\n"
    "  --check GAME_DIR    report script problems without running the game\n"
    "  --explore GAME_DIR  play every branch of every choice headless and report\n"
    "                      fatal errors with the choices leading there, labels\n"
    "                      never reached and text never shown (--report FILE: JSON;\n"
    "                      --lines FILE: every line shown; --shots DIR: each page;\n"
    "                      --answers FILE: input dialog answers; --max-paths N,\n"
    "                      default 10000; --max-ms MS of real time). Status 0 all\n"
    "                      explored, 1 a fatal error found, 3 a limit stopped it\n"
    "  --export-web GAME_DIR OUT_DIR  write the game and the web player as a\n"
    "                      static site (index.html, game.json, game/) that any web\n"
    "                      host serves; OUT_DIR new, empty or an earlier export\n"
    "  --headless          no window: a virtual clock, scripted input, and a\n"
    "                      transcript of the game on standard output\n"
    "  --input FILE        headless: scripted input, one event a line\n"
    "  --until MS          headless: end when the virtual clock reaches MS\n"
    "  --screenshot FILE   headless: write the window picture as PNG at the end\n"
    "  --text-server[=PORT]  hand each line shown to reading aids and translators:\n"
    "                      a WebSocket server on 127.0.0.1 (default port 6677)\n"
    "\n"
    "Input file: each line is '<ms> <event>', delivered when the virtual clock\n"
    "reaches <ms>; '#' starts a comment. Events:\n"
    "  click X Y, rclick X Y, move X Y   the mouse at X,Y of the 640x480 picture\n"
    "  key space|enter|<character>       a key\n"
    "  advance                           a left click at the next click wait,\n"
    "                                    choice or button wait from then on\n"
    "  menu ID, close                    a menu command, the close box\n"
    "  answer yes|no                     the answer to the next yes/no box\n"
    "  type TEXT                         the entry for the next input dialog\n"
    "  shot FILE                         the window picture as PNG, now\n"
    "  key escape|up|down|left|right|pageup|pagedown|f1|f11|f12|alt+enter|ctrl+q\n"
    "  wheel up|down, mclick X Y         the wheel, the middle button\n"
    "  hold ctrl|rb, release ctrl|rb     the skip key held, let go\n"
    "  pad a|b|x|y|start|back|lb|rb|up|down|left|right   a gamepad button\n"
    "\n"
    "Controls in the window: Enter/Space/left click advance; Escape/right click\n"
    "the system menu; arrows move a highlight; Page Up/wheel up the lookback and\n"
    "back, Page Down/wheel down forward; Ctrl held skip; A auto-forward; H or the\n"
    "middle button hide the text window; F11 or Alt+Enter full screen; F12 a\n"
    "screenshot into the pictures folder; Ctrl+Q quit; F1 the list of controls.\n"
    "Gamepad: A Enter, B and Start Escape, D-pad the arrows, Y and LB the lookback,\n"
    "RB held skip, Back full screen.\n"
    "\n"
    "Exit status: 0 the game ended, 1 a fatal script error (headless), 2 a usage\n"
    "error, 3 the game needed input it was not given, 4 a screenshot was not written.\n"
    "More in README.md (\"Command line\" and \"Running headless\").\n";

// The exit status of a headless run whose game ended normally but one of
// whose screenshots could not be written.
constexpr int kScreenshotFailedStatus = 4;
constexpr int kUsageStatus = 2;

enum class Action { kRun, kHelp, kVersion };

struct CommandLine {
  Action action = Action::kRun;
  bool headless = false;
  std::string input_file, screenshot_file, game_dir = ".";
  std::optional<uint32_t> until_ms;
  int scale = 0;                             // --scale: the window's start factor; 0 when not given
  std::optional<uint16_t> text_server_port;  // --text-server[=PORT]
  bool every_frame = false;                  // --every-frame (headless; left out of the usage)
};

// A time in milliseconds: digits only, within the 32-bit clock.
bool ParseMs(const std::string& text, std::optional<uint32_t>* out) {
  uint32_t ms = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, ms);
  if (text.empty() || error != std::errc() || stop != end) return false;
  *out = ms;
  return true;
}

// One option of the command line: its names, whether it takes the next
// argument as its value, and what it does with it. `apply` returns the
// usage error ("" when none); `value` is nullptr when the value is missing.
struct OptionRow {
  std::array<std::string_view, 3> names;  // unused names are empty
  bool takes_value;
  std::string (*apply)(CommandLine& cl, const char* value);
};

// A value the option cannot do without.
std::string Needs(const char* value, const char* error) {
  return value && *value ? std::string() : error;
}

const OptionRow kOptions[] = {
    {{"-h", "--help"}, false, [](CommandLine& cl, const char*) { return cl.action = Action::kHelp, std::string(); }},
    {{"-V", "-v", "--version"},
     false,
     [](CommandLine& cl, const char*) { return cl.action = Action::kVersion, std::string(); }},
    {{"--headless"}, false, [](CommandLine& cl, const char*) { return cl.headless = true, std::string(); }},
    {{"--input"},
     true,
     [](CommandLine& cl, const char* v) { return cl.input_file = v ? v : "", Needs(v, "--input needs a file name"); }},
    {{"--screenshot"},
     true,
     [](CommandLine& cl, const char* v) {
       return cl.screenshot_file = v ? v : "", Needs(v, "--screenshot needs a file name");
     }},
    {{"--until"},
     true,
     [](CommandLine& cl, const char* v) {
       return v && ParseMs(v, &cl.until_ms) ? std::string() : "--until needs a time in milliseconds";
     }},
    // Headless runs draw a transition's frames only when something looks;
    // this draws each one, so tests and benchmarks can compare the two.
    {{"--every-frame"}, false, [](CommandLine& cl, const char*) { return cl.every_frame = true, std::string(); }},
    {{"--scale"},
     true,
     [](CommandLine& cl, const char* v) {
       const std::optional<int> scale = v ? velq::ParseWindowScale(v) : std::nullopt;
       cl.scale = scale.value_or(0);
       return scale ? std::string() : "--scale needs a whole number from 1 to " + std::to_string(velq::kMaxWindowScale);
     }},
};

const OptionRow* FindOption(std::string_view arg) {
  for (const OptionRow& row : kOptions)
    for (std::string_view name : row.names)
      if (!name.empty() && name == arg) return &row;
  return nullptr;
}

// --text-server or --text-server=PORT: true when `arg` is one (`*error`
// set when its port is no port).
bool ParseTextServerOption(const std::string& arg, CommandLine* cl, std::string* error) {
  constexpr std::string_view kName = "--text-server";
  if (arg.rfind(kName, 0) != 0 || (arg.size() > kName.size() && arg[kName.size()] != '=')) return false;
  if (arg.size() == kName.size()) {
    cl->text_server_port = velq::kDefaultTextServerPort;
  } else if (!(cl->text_server_port = velq::ParseTextServerPort(arg.substr(kName.size() + 1)))) {
    *error = "--text-server=PORT needs a port from 1 to 65535";
  }
  return true;
}

// The text server the run asked for, if any: --text-server, else (in the
// window only) the TextServer setting. One that cannot listen is said on
// standard error and the game plays without it.
std::unique_ptr<velq::TextServer> StartTextServer(const CommandLine& cl, bool use_setting) {
  std::optional<uint16_t> port = cl.text_server_port;
  if (!port && use_setting) port = velq::TextServerPortSetting();
  if (!port) return nullptr;
  std::string error;
  auto server = velq::TextServer::Start(*port, &error);
  if (!server) velq::Diagnostic(error);
  return server;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "velquorin: %s\n%s", message.c_str(), kUsage);
  return kUsageStatus;
}

// Returns 0 to go on (or to show help or the version: `cl->action`), or
// the usage error's exit status. --help and --version win over anything
// that follows them.
int ParseCommandLine(int argc, char** argv, CommandLine* cl) {
  bool have_dir = false;
  for (int i = 1; i < argc && cl->action == Action::kRun; ++i) {
    const std::string arg = argv[i];
    if (std::string error; ParseTextServerOption(arg, cl, &error)) {
      if (!error.empty()) return UsageError(error);
    } else if (const OptionRow* row = FindOption(arg)) {
      const char* value = row->takes_value && i + 1 < argc ? argv[++i] : nullptr;
      if (std::string error = row->apply(*cl, value); !error.empty()) return UsageError(error);
    } else if (!arg.empty() && arg[0] != '-' && !have_dir) {
      cl->game_dir = arg;
      have_dir = true;
    } else {
      return UsageError("bad argument '" + arg + "'");
    }
  }
  if (cl->action == Action::kRun && !cl->headless &&
      (!cl->input_file.empty() || !cl->screenshot_file.empty() || cl->until_ms))
    return UsageError("--input, --until and --screenshot need --headless");
  if (cl->action == Action::kRun && cl->headless && cl->scale)
    return UsageError("--scale sizes the window; there is none with --headless");
  return 0;
}

// The --input file: a regular file within the limit of text settings; a
// folder, pipe or device is a usage error like a missing file.
std::optional<std::string> ReadInputFile(const std::string& path) {
  velq::FileError why = velq::FileError::kNotFound;
  auto bytes = velq::ReadBoundedFile(path, velq::kTextFileLimit, &why);
  if (bytes) return std::string(bytes->begin(), bytes->end());
  const char* reason = why == velq::FileError::kNotRegular ? "not a regular file"
                       : why == velq::FileError::kTooLarge ? "larger than 4 MiB"
                       : why == velq::FileError::kNotFound ? "no such file"
                                                           : "unreadable";
  std::fprintf(stderr, "velquorin: cannot read %s: %s\n", path.c_str(), reason);
  return std::nullopt;
}

// Paths given on the command line and in the input file are relative to
// where the program was started, not to the game folder it moves into.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

bool EnterGameDir(const std::string& dir) {
  if (chdir(dir.c_str()) == 0) return true;
  std::fprintf(stderr, "velquorin: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
  return false;
}

// The process exit status for the way a run ended. A fatal script error
// is a failure for an automated play-through (status 1); a player's window
// closes after it as after any other end (status 0).
int ExitStatus(velq::ExitReason reason, bool headless) {
  switch (reason) {
    case velq::ExitReason::kFatal:
      return headless ? 1 : 0;
    case velq::ExitReason::kNoInput:
      return 3;
    case velq::ExitReason::kEnd:
    case velq::ExitReason::kClose:
    case velq::ExitReason::kUntil:
    case velq::ExitReason::kSignal:
      break;
  }
  return 0;
}

// The engine run between the temporary directory's creation and its removal.
velq::ExitReason RunEngine(velq::Platform& platform, const std::string& temp_dir) {
  auto engine = std::make_unique<velq::Engine>(platform);
  engine->shell.vet_reloaded_script = velq::FirstStopOfGameScript;
  engine->shell.temp_dir = temp_dir;
  return velq::EngineRun(*engine);
}

std::string MakeTempDir(bool per_process) {
  auto dir = velq::CreateTempDirectory(per_process);
  if (!dir) std::fprintf(stderr, "velquorin: cannot make a private temporary directory\n");
  return dir.value_or("");
}

// The glyph renderer, with a clear word at start when no Japanese font can
// be found: text lines would otherwise be the first to notice.
std::unique_ptr<velq::GlyphRenderer> MakeGlyphs() {
  auto glyphs = velq::CreateGlyphRenderer();
  if (!glyphs->Usable())
    std::fputs(
        "velquorin: no Japanese font found (install fonts-ipafont-gothic); the game stops at its first text line\n",
        stderr);
  return glyphs;
}

// SIGTERM, SIGINT and SIGHUP are taken over just before the run's own
// folders and platform are made, so that from then on they end the game
// through its own end sequence.
int RunHeadless(const CommandLine& cl) {
  std::vector<velq::InputEvent> events;
  if (!cl.input_file.empty()) {
    auto text = ReadInputFile(cl.input_file);
    std::string error;
    if (!text) return 2;
    if (!velq::ParseInputScript(*text, &events, &error)) {
      std::fprintf(stderr, "velquorin: %s\n", error.c_str());
      return 2;
    }
  }
  for (auto& event : events)
    if (event.kind == velq::InputKind::kShot) event.text = Absolute(event.text);
  const std::string screenshot = Absolute(cl.screenshot_file);
  if (!EnterGameDir(cl.game_dir)) return 2;
  auto glyphs = MakeGlyphs();
  velq::InstallEndSignals();
  velq::HeadlessOptions options{cl.input_file, cl.until_ms, screenshot, stdout, cl.every_frame};
  velq::HeadlessPlatform platform(options, std::move(events), *glyphs);
  // Headless runs go side by side: only the command line starts a server.
  auto text_server = StartTextServer(cl, false);
  platform.SetLineOutput(text_server.get());
  // Headless runs take no lock: many may run side by side, each with its
  // own temporary directory.
  const velq::ExitReason reason = RunEngine(platform, MakeTempDir(true));
  platform.WriteFinalScreenshot();
  // A run that ended well but lost a screenshot says so in its status; a
  // fatal error or missing input keeps its own.
  const int status = ExitStatus(reason, true);
  return status == 0 && platform.ScreenshotFailed() ? kScreenshotFailedStatus : status;
}

// The second copy's refusal, in a box when there is a display.
void ShowAlreadyRunning(velq::GlyphRenderer& glyphs) {
  if (auto platform = velq::CreateDesktopPlatform(glyphs)) {
    platform->MessageBoxOk(velq::Sjis("起動エラー"), velq::Sjis("同時に二つ実行しないでください"));
    return;
  }
  std::fprintf(stderr, "velquorin: %s\n", velq::Utf8FromSjis(velq::Sjis("同時に二つ実行しないでください")).c_str());
}

int RunDesktop(const CommandLine& cl) {
  if (!EnterGameDir(cl.game_dir)) return 2;
  velq::ShareOneHeap();
  // The fonts are looked up while the toolkit starts.
  auto glyphs = velq::MakeGlyphsInBackground(MakeGlyphs);
  std::unique_ptr<velq::InstanceLock> lock;
  if (auto runtime = velq::UserRuntimeDir()) {
    lock = velq::InstanceLock::Acquire(*runtime);
    if (!lock) {
      ShowAlreadyRunning(*glyphs);
      return 0;
    }
  } else {
    std::fprintf(stderr, "velquorin: no private runtime folder; running without the single-instance lock\n");
  }
  // Before the window exists, which watches for them; a second copy that
  // is refused above just ends on a signal.
  velq::InstallEndSignals();
  const std::string temp_dir = MakeTempDir(false);
  auto platform = velq::CreateDesktopPlatform(*glyphs, cl.scale);
  if (!platform) {
    std::fprintf(stderr, "velquorin: no display to open a window on; use --headless\n");
    if (!temp_dir.empty()) velq::RemoveTempDirectory(temp_dir);
    return 1;
  }
  auto text_server = StartTextServer(cl, true);
  platform->SetLineOutput(text_server.get());
  return ExitStatus(RunEngine(*platform, temp_dir), false);
}

}  // namespace

int main(int argc, char** argv) {
  // The authors' linter has a command line of its own: --check [GAME_DIR].
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0)
    return velq::RunCheckCommand(std::vector<std::string>(argv + 2, argv + argc));
  // The branch explorer, likewise: --explore [options] [GAME_DIR].
  if (argc >= 2 && std::strcmp(argv[1], "--explore") == 0)
    return velq::RunExploreCommand(std::vector<std::string>(argv + 2, argv + argc));
  // The web export: --export-web GAME_DIR OUT_DIR.
  if (argc >= 2 && std::strcmp(argv[1], "--export-web") == 0)
    return velq::RunExportWebCommand(std::vector<std::string>(argv + 2, argv + argc));
  CommandLine cl;
  if (int status = ParseCommandLine(argc, argv, &cl); status != 0) return status;
  switch (cl.action) {
    case Action::kHelp:
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    case Action::kVersion:
      std::puts("velquorin " VELQ_VERSION);
      return 0;
    case Action::kRun:
      break;
  }
  return cl.headless ? RunHeadless(cl) : RunDesktop(cl);
}
