#include "explore/explorer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script_lines.h"
#include "explore/engine_copy.h"
#include "platform/common/entry_check.h"
#include "platform/encoding.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "platform/temp_dir.h"
#include "shell/engine_start.h"
#include "shell/shell.h"
#include "text/plain_text.h"

namespace velq {
namespace {

// A path stopped by the explorer itself rather than by the game.
struct PathStop {
  enum Kind { kJoined, kReset, kLimit } kind;
};

enum class DecisionKind { kChoice, kButton, kInput };

struct Branch {
  std::string text;  // UTF-8, for naming the path
  int32_t index = 0;
  WindowPoint point;
  bool right_click = false;
  std::string answer;  // Shift-JIS, for an input dialog
};

// One decision on the current path: the state before it and its branches.
struct Frame {
  EngineCopy state;
  uint32_t pos = 0;
  bool laid_out = false;
  std::vector<Branch> branches;
  size_t next = 0;  // the branch the next run of this decision takes
};

bool IsDecision(std::string_view name) {
  return name == "select" || name == "selgosub" || name == "selnum" || name == "btnwait" || name == "inputstr" ||
         name == "inputnum";
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0x100000001B3ull;
}

// The state a decision is merged on: the position, every variable (the
// global ones too) and the gosub stack.
uint64_t StateKey(const Engine& e, uint32_t pos) {
  uint64_t h = Mix(0xCBF29CE484222325ull, pos);
  for (int32_t v : e.core.vars.num) h = Mix(h, static_cast<uint32_t>(v));
  for (const std::string& s : e.core.vars.str) h = Mix(h, std::hash<std::string>{}(s));
  h = Mix(h, static_cast<uint64_t>(e.core.gosub.depth));
  for (int32_t i = 0; i < e.core.gosub.depth; ++i) h = Mix(h, e.core.gosub.slots[static_cast<size_t>(i)]);
  return h;
}

class Explorer;

// The headless backend with the player replaced: click waits are clicked
// at once, and choices, button waits and input dialogs are answered with
// the branch the explorer is walking.
class ExplorePlatform : public HeadlessPlatform {
 public:
  ExplorePlatform(HeadlessOptions options, GlyphRenderer& glyphs) : HeadlessPlatform(options, {}, glyphs) {}
  void SetExplorer(Explorer* explorer) { explorer_ = explorer; }
  void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) override;
  void OfferPlayerWaitItems(const PlayerWaitItems& items) override;
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override;
  void ReportFatal(std::string_view line) override { last_fatal_ = std::string(line); }
  bool SkipsFrames() const override { return true; }
  void Trace(std::string_view kind, std::string_view payload) override;
  void Click(WindowPoint p, bool right) {
    PostMessage({MessageKind::kMouseMove, p.x, p.y, 0});
    PostMessage({right ? MessageKind::kRButtonDown : MessageKind::kLButtonDown, p.x, p.y, 0});
    PostMessage({right ? MessageKind::kRButtonUp : MessageKind::kLButtonUp, p.x, p.y, 0});
  }
  std::string last_fatal_;

 private:
  Explorer* explorer_ = nullptr;
};

class Explorer : public CommandObserver {
 public:
  Explorer(Engine& e, ExplorePlatform& p, const ExploreOptions& options)
      : e_(e), p_(p), options_(options), started_(std::chrono::steady_clock::now()) {}

  void BeforeCommand(Engine& e, std::string_view name) override;
  void Run();
  // The decision being run offers these; returns the branch to take.
  const Branch* Decide(DecisionKind kind, std::vector<Branch> offered);
  void OnText(std::string_view sjis);
  void OnClickWait();
  void Finish();
  const std::vector<std::string>& Answers() const { return options_.answers; }
  ExploreResult result;

 private:
  void RunPath();
  void EndPath(std::string_view kind);
  void MarkRun(uint32_t pos);
  bool OutOfTime();
  std::string Place(uint32_t pos) {
    const ScriptLocation at = LocateInScript(e_.core.script, pos);
    return Utf8FromSjis(at.file) + ":" + std::to_string(at.line);
  }
  std::vector<PathStep> CurrentPath() const;
  void NoteShown(uint32_t pos, int32_t item, std::string_view utf8);
  void CollectUnreached();

  Engine& e_;
  ExplorePlatform& p_;
  const ExploreOptions& options_;
  std::chrono::steady_clock::time_point started_;
  std::vector<std::unique_ptr<Frame>> stack_;
  std::unordered_set<uint64_t> seen_;
  bool resuming_ = false;
  bool decided_ = false;   // the top frame's decision has taken its branch in this run
  std::vector<bool> run_;  // image offsets where a statement ran
  std::set<std::pair<std::string, uint32_t>> endings_;
  std::set<std::pair<std::string, std::string>> fatal_seen_;
  // Lines shown, by image offset and item (-1 for a text line), first text.
  std::map<std::pair<uint32_t, int32_t>, std::string> shown_;
  std::unordered_set<uint64_t> pages_;
  uint32_t commands_ = 0;
};

void ExplorePlatform::BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) {
  HeadlessPlatform::BeginPlayerWait(kind, std::move(advance));
  if (kind != PlayerWaitKind::kClick) return;
  explorer_->OnClickWait();
  // A click wait goes on at once: the player always clicks.
  Click(WindowPoint{0, 0}, false);
}

void ExplorePlatform::OfferPlayerWaitItems(const PlayerWaitItems& items) {
  std::vector<Branch> offered;
  for (const PlayerWaitItem& item : items()) offered.push_back(Branch{"", item.result, item.point, false, ""});
  const Branch* b = explorer_->Decide(DecisionKind::kChoice, std::move(offered));
  if (b) Click(b->point, b->right_click);
}

std::string ExplorePlatform::RunInputDialog(const InputDialogRequest& request, const InputCheck& check) {
  (void)request;
  std::vector<Branch> offered;
  int32_t index = 0;
  auto offer = [&](const std::string& utf8) {
    std::string sjis;
    if (!ConvertAndCheckEntry(utf8, request, check, &sjis)) offered.push_back(Branch{utf8, index++, {}, false, sjis});
  };
  const std::vector<std::string>& answers = explorer_->Answers();
  if (!answers.empty()) {
    for (const std::string& a : answers) offer(a);
  } else if (request.caption == Sjis("数値入力")) {
    for (const char* a : {"0", "-2147483648", "2147483647"}) offer(a);
  } else {
    // One valid full-width name: the shortest the dialog takes.
    for (const char* a : {"たろう", "たろ", "た"}) {
      offer(a);
      if (!offered.empty()) break;
    }
  }
  const Branch* b = explorer_->Decide(DecisionKind::kInput, std::move(offered));
  if (!b) return "";
  Trace("input", request.prompt + " -> " + b->answer);
  return b->answer;
}

void ExplorePlatform::Trace(std::string_view kind, std::string_view payload) {
  HeadlessPlatform::Trace(kind, payload);
  if (kind == "text" && explorer_) explorer_->OnText(payload);
}

void Explorer::MarkRun(uint32_t pos) {
  if (pos < run_.size()) run_[pos] = true;
}

bool Explorer::OutOfTime() {
  if (!options_.max_ms) return false;
  const auto spent = std::chrono::steady_clock::now() - started_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(spent).count() >= static_cast<int64_t>(*options_.max_ms);
}

void Explorer::BeforeCommand(Engine& e, std::string_view name) {
  const uint32_t at = e.core.script.statement_pos;
  MarkRun(at);
  // The clock is read every so often: a path may loop without deciding.
  if (++commands_ % 1024 == 0 && OutOfTime()) throw PathStop{PathStop::kLimit};
  if (name == "reset" || name == "definereset") throw PathStop{PathStop::kReset};
  if (!IsDecision(name)) return;
  if (resuming_) {
    resuming_ = false;
    decided_ = false;
    return;
  }
  if (!seen_.insert(StateKey(e, at)).second) throw PathStop{PathStop::kJoined};
  auto frame = std::make_unique<Frame>();
  frame->pos = at;
  CopyEngine(e, p_, at, &frame->state);
  stack_.push_back(std::move(frame));
  decided_ = false;
}

const Branch* Explorer::Decide(DecisionKind kind, std::vector<Branch> offered) {
  if (stack_.empty() || decided_) return offered.empty() ? nullptr : &stack_.back()->branches.emplace_back(offered[0]);
  Frame& f = *stack_.back();
  decided_ = true;
  if (!f.laid_out) {
    f.laid_out = true;
    const std::string_view command = std::string_view(e_.core.script.text.data() + f.pos, 8);
    const bool button = command.starts_with("btnwait");
    for (size_t i = 0; i < offered.size(); ++i) {
      Branch& b = offered[i];
      if (kind == DecisionKind::kInput) continue;
      if (button) {
        b.text = b.index == 0 ? "click outside (0)" : "button " + std::to_string(b.index);
      } else {
        b.text = PlainTextOfChoice(e_.text.choices[i].label);
        NoteShown(f.pos, static_cast<int32_t>(i), b.text);
      }
    }
    // The script may branch on the right click too.
    if (button) offered.push_back(Branch{"right click (-1)", -1, {}, true, ""});
    f.branches = std::move(offered);
  }
  if (f.next >= f.branches.size()) return nullptr;
  return &f.branches[f.next++];
}

void Explorer::NoteShown(uint32_t pos, int32_t item, std::string_view utf8) {
  shown_.try_emplace({pos, item}, std::string(utf8));
}

void Explorer::OnText(std::string_view sjis) {
  const uint32_t at = e_.core.script.statement_pos;
  MarkRun(at);
  // Translators want the words, not the escapes.
  NoteShown(at, -1, PlainTextOfLine(sjis));
}

void Explorer::OnClickWait() {
  if (options_.shots_dir.empty()) return;
  const std::vector<uint8_t>& pixels = p_.Picture().pixels;
  const uint64_t key =
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
  if (!pages_.insert(key).second) return;
  char name[32];
  std::snprintf(name, sizeof name, "/page-%04zu.png", pages_.size());
  std::string error;
  if (!WritePng(options_.shots_dir + name, p_.Picture(), &error))
    std::fprintf(stderr, "velquorin: %s\n", error.c_str());
}

std::vector<PathStep> Explorer::CurrentPath() const {
  std::vector<PathStep> path;
  for (const auto& f : stack_) {
    if (f->next == 0 || f->next > f->branches.size()) continue;
    const Branch& b = f->branches[f->next - 1];
    path.push_back(PathStep{b.text, b.index});
  }
  return path;
}

void Explorer::EndPath(std::string_view kind) {
  ++result.paths;
  if (kind == "joined") {
    ++result.joined;
    return;
  }
  const uint32_t at = e_.core.script.statement_pos;
  endings_.insert({std::string(kind), at});
  if (kind != "fatal") return;
  std::string line = p_.last_fatal_;
  // "<file>:<line>: <title>: <message>": the place, then the rest.
  const size_t first = line.find(": ");
  ExploreFatal fatal{first == std::string::npos ? Place(at) : line.substr(0, first),
                     first == std::string::npos ? line : line.substr(first + 2), CurrentPath()};
  if (fatal_seen_.insert({fatal.place, fatal.message}).second) result.fatals.push_back(std::move(fatal));
}

void Explorer::RunPath() {
  try {
    RunInterpreter(e_, RunMode::kGame);
    EndPath("reset");  // definereset: the engine would start again
  } catch (const EngineExit& exit) {
    EndPath(exit.reason == ExitReason::kFatal ? "fatal" : exit.reason == ExitReason::kNoInput ? "stuck" : "end");
  } catch (const PathStop& stop) {
    if (stop.kind == PathStop::kLimit) {
      result.limit = "--max-ms";
      return;
    }
    EndPath(stop.kind == PathStop::kJoined ? "joined" : "reset");
  }
}

void Explorer::Run() {
  run_.assign(e_.core.script.text.size(), false);
  e_.core.command_observer = this;
  Reset(e_);
  RunPath();
  while (!stack_.empty() && result.limit.empty()) {
    if (OutOfTime()) {
      result.limit = "--max-ms";
      break;
    }
    Frame& top = *stack_.back();
    if (top.next >= top.branches.size()) {
      stack_.pop_back();
      continue;
    }
    if (result.paths >= options_.max_paths) {
      result.limit = "--max-paths";
      break;
    }
    RestoreEngine(top.state, e_, p_);
    resuming_ = true;
    RunPath();
  }
  if (result.limit.empty() && OutOfTime() && !stack_.empty()) result.limit = "--max-ms";
  e_.core.command_observer = nullptr;
  result.endings = endings_.size();
  Finish();
}

// Text lines as the main loop tells them: a line whose first byte after
// blanks is no command, label, comment or separator, and no continuation
// of a list (a quoted item or a comma). Lines before *start are the define
// block's, where text is no text line.
std::vector<uint32_t> TextLineStarts(const ScriptImage& script, uint32_t game_start) {
  std::vector<uint32_t> starts;
  const std::vector<char>& t = script.text;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i != 0 && t[i - 1] != '\n') continue;
    size_t j = i;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
    if (j >= t.size() || j < game_start) continue;
    const char c = t[j];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (letter || c == '\0' || c == '\n' || c == '\r' || c == '*' || c == ';' || c == ':' || c == '"' || c == ',')
      continue;
    starts.push_back(static_cast<uint32_t>(j));
  }
  return starts;
}

// A label's offset is where its statements begin; its own line is the one
// holding the '*' at or before it.
uint32_t LabelLine(const ScriptImage& script, uint32_t offset) {
  uint32_t p = std::min<uint32_t>(offset, static_cast<uint32_t>(script.text.size()));
  while (p > 0 && script.text[p] != '*') --p;
  return p;
}

void Explorer::Finish() {
  const LabelTable& labels = e_.core.labels;
  std::vector<LabelEntry> sorted(labels.entries.begin(), labels.entries.begin() + labels.count);
  std::sort(sorted.begin(), sorted.end(), [](const LabelEntry& a, const LabelEntry& b) { return a.offset < b.offset; });
  uint32_t game_start = 0;
  for (const LabelEntry& l : sorted)
    if (l.name == "start") game_start = l.offset;
  // A label is reached when a statement between it and the next label ran;
  // one with no statement of its own goes with the label after it.
  bool next_reached = false;
  std::vector<ExplorePlace> unreached;
  for (size_t i = sorted.size(); i-- > 0;) {
    const uint32_t from = sorted[i].offset;
    const uint32_t to = i + 1 < sorted.size() ? sorted[i + 1].offset : static_cast<uint32_t>(run_.size());
    bool any = false, reached = false;
    for (uint32_t p = from; p < to && p < run_.size(); ++p) {
      if (run_[p]) reached = true;
    }
    // Whether the label holds a statement: anything but its own line.
    const auto line_end = std::find(e_.core.script.text.begin() + from, e_.core.script.text.begin() + to, '\n');
    for (auto it = line_end; it < e_.core.script.text.begin() + to; ++it)
      if (*it != '\n' && *it != ' ' && *it != '\t' && *it != '\0') any = true;
    if (!any) reached = next_reached;
    next_reached = reached;
    if (!reached && sorted[i].name != "define")
      unreached.push_back(ExplorePlace{Place(LabelLine(e_.core.script, from)), "*" + Utf8FromSjis(sorted[i].name)});
  }
  result.unreached_labels.assign(unreached.rbegin(), unreached.rend());
  for (uint32_t at : TextLineStarts(e_.core.script, game_start)) {
    if (at < run_.size() && run_[at]) continue;
    const auto& t = e_.core.script.text;
    const auto end = std::find(t.begin() + at, t.end(), '\n');
    result.unshown_lines.push_back(
        ExplorePlace{Place(at), Utf8FromSjis(std::string_view(&t[at], end - (t.begin() + at)))});
  }
  for (const auto& [key, text] : shown_) result.lines.push_back(ExplorePlace{Place(key.first), text});
}

}  // namespace

ExploreResult Explore(const ExploreOptions& options) {
  auto glyphs = CreateGlyphRenderer();
  FILE* sink = std::fopen("/dev/null", "w");
  HeadlessOptions headless{"", std::nullopt, "", sink ? sink : stderr};
  ExplorePlatform platform(headless, *glyphs);
  auto engine = std::make_unique<Engine>(platform);
  const std::optional<std::string> temp = CreateTempDirectory(true);
  engine->shell.temp_dir = temp.value_or("");
  Explorer explorer(*engine, platform, options);
  platform.SetExplorer(&explorer);
  try {
    ReadConfig(*engine);
    StartEngine(*engine);
    explorer.Run();
  } catch (const EngineExit&) {
    explorer.result.start_error = platform.last_fatal_.empty() ? "the game could not be started" : platform.last_fatal_;
  }
  ExploreResult result = std::move(explorer.result);
  engine.reset();
  if (temp) RemoveTempDirectory(*temp);
  if (sink) std::fclose(sink);
  return result;
}

}  // namespace velq
