#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "shell/shell.h"

namespace velq::fuzz {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  std::string path;
  Scratch() {
    // In memory where the machine has it: every input writes its game
    // folder and the engine writes its files there (the environment file
    // with an fsync at each run's end), which on a disk costs more than
    // many runs do.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string pattern = base + "/velq-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    fs::current_path(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(path, ec);
  }
};

// Fonts are found once: fontconfig's start-up would dominate every run.
GlyphRenderer& Glyphs() {
  static std::unique_ptr<GlyphRenderer> glyphs = CreateGlyphRenderer();
  return *glyphs;
}

FILE* NullTranscript() {
  static FILE* null = std::fopen("/dev/null", "w");
  return null;
}

// The platform the one engine is bound to: a fresh headless platform for
// every input (clock, input, timers, queue, sound channels all new), to
// which every call goes on. Every virtual function of Platform and its
// bases is passed on, those with a default too.
class RunPlatform : public Platform {
 public:
  void Begin(HeadlessOptions options, std::vector<InputEvent> events, GlyphRenderer& glyphs) {
    run_ = std::make_unique<HeadlessPlatform>(std::move(options), std::move(events), glyphs);
    yields_ = 0;
  }
  void End() { run_.reset(); }

  bool PacesFrames() const override { return run_->PacesFrames(); }
  bool WaitFrame(uint32_t deadline_ms) override { return run_->WaitFrame(deadline_ms); }
  bool CanShowFramesAhead() override { return run_->CanShowFramesAhead(); }
  bool ShowFramesAhead(const FramesAhead& ahead) override { return run_->ShowFramesAhead(ahead); }
  bool FramesAheadShowing() override { return run_->FramesAheadShowing(); }
  void DropFramesAhead() override { run_->DropFramesAhead(); }
  void SetMenuBar(const MenuBar& menu) override { run_->SetMenuBar(menu); }
  void SetMenuChecked(uint32_t id, bool checked) override { run_->SetMenuChecked(id, checked); }
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override { run_->InsertMenuItem(before_id, item); }
  void SetMenuVisible(bool visible) override { run_->SetMenuVisible(visible); }
  void DeleteMenuBarEntry(int32_t position) override { run_->DeleteMenuBarEntry(position); }
  void MessageBoxOk(std::string_view caption, std::string_view text) override { run_->MessageBoxOk(caption, text); }
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override {
    return run_->MessageBoxYesNo(caption, text);
  }
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override {
    return run_->RunInputDialog(request, check);
  }
  bool TakeMessage(Message* out) override { return run_->TakeMessage(out); }
  bool PeekMessage(Message* out) override { return run_->PeekMessage(out); }
  int RemoveMessages(std::initializer_list<MessageKind> kinds, int limit = 0) override {
    return run_->RemoveMessages(kinds, limit);
  }
  void PostMessage(const Message& message) override { run_->PostMessage(message); }
  void WaitMessage(uint32_t deadline_ms) override { run_->WaitMessage(deadline_ms); }
  uint32_t NowMs() override { return run_->NowMs(); }
  // The per-statement yield (a sleep of 0) costs the clock more here: on
  // the headless platform 10,000 of them make a millisecond, so a script
  // that loops without ever waiting ran two million statements before the
  // run's end, seconds for one input whose first pass through the loop
  // already showed all it does. Every kStatementsPerMs-th yield is a sleep
  // of 1 ms instead; the others are passed on as they are.
  void SleepMs(uint32_t ms) override {
    if (ms == 0 && ++yields_ % kStatementsPerMs == 0) ms = 1;
    run_->SleepMs(ms);
  }
  void CountWork(uint32_t ms) override { run_->CountWork(ms); }
  void StartTimer(uint32_t id, uint32_t period_ms) override { run_->StartTimer(id, period_ms); }
  void StopTimer(uint32_t id) override { run_->StopTimer(id); }
  void SetTimerWakes(uint32_t id, bool wakes) override { run_->SetTimerWakes(id, wakes); }
  void SetTitle(std::string_view title) override { run_->SetTitle(title); }
  void ShowMainWindow() override { run_->ShowMainWindow(); }
  WindowPicture& Picture() override { return run_->Picture(); }
  void Present(const PixelRect& area) override { run_->Present(area); }
  bool SetFullScreen(bool on) override { return run_->SetFullScreen(on); }
  bool PointerPosition(int* x, int* y) override { return run_->PointerPosition(x, y); }
  void SetCursor(std::string_view name, const CursorImages* images) override { run_->SetCursor(name, images); }
  AudioOutput& Audio() override { return run_->Audio(); }
  MovieOpenResult OpenMovie(const std::string& path) override { return run_->OpenMovie(path); }
  GlyphRenderer& Glyphs() override { return run_->Glyphs(); }
  void Trace(std::string_view kind, std::string_view payload) override { run_->Trace(kind, payload); }
  void ReportFatal(std::string_view line) override { run_->ReportFatal(line); }
  void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) override { run_->BeginPlayerWait(kind, advance); }
  void EndPlayerWait() override { run_->EndPlayerWait(); }

 private:
  static constexpr uint32_t kStatementsPerMs = 50;
  std::unique_ptr<HeadlessPlatform> run_;
  uint32_t yields_ = 0;
};

}  // namespace

const std::string& ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

void ClearScratchFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), ec)) fs::remove_all(entry.path(), ec);
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  FILE* f = std::fopen((fs::path(ScratchFolder()) / name).c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string SeedFile(const std::string& relative) {
  FILE* f = std::fopen((std::string(VELQ_FUZZ_CORPUS_DIR) + "/" + relative).c_str(), "rb");
  if (!f) std::abort();
  std::string bytes;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

void PlayScratchGame(uint32_t until_ms, uint32_t click_every_ms) {
  std::vector<InputEvent> events;
  for (uint32_t ms = click_every_ms, n = 0; ms < until_ms; ms += click_every_ms, ++n) {
    InputEvent click;
    click.at_ms = ms;
    click.kind = n % 7 == 6 ? InputKind::kRClick : InputKind::kClick;
    click.x = static_cast<int32_t>(n * 37 % 640);
    click.y = static_cast<int32_t>(n * 53 % 480);
    events.push_back(click);
  }
  HeadlessOptions options;
  options.until_ms = until_ms;
  options.transcript = NullTranscript();
  static RunPlatform platform;
  // One engine for the process: each input is a start of it, as after a
  // definereset, so the screen surfaces and buffers made once are reused.
  static Engine engine(platform);
  platform.Begin(options, std::move(events), Glyphs());
  // What a start keeps on purpose for the rest of a process (config.txt's
  // switch, a message said once, the write folder chosen and swept once,
  // the picture plugins' slots)
  // goes back to a fresh engine's, so every input runs as it would alone.
  engine.shell.cd_fade_off = false;
  engine.core.utf8_conversion_said = false;
  engine.persist.write_folder_chosen = false;
  engine.graphics.plugin_slots.clear();
  EngineRun(engine);
  // The run's end stopped every sound; the sound channels go with it.
  platform.End();
}

}  // namespace velq::fuzz
