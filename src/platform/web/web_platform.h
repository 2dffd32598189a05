// The browser backend: the window picture on a canvas, the page's mouse,
// keyboard and touch input, the clock and timers of the browser, and the
// engine's blocking waits handed to the browser through Asyncify (the
// engine's loops stay as they are; a wait returns to the browser until its
// deadline or the next input).
//
// Sound: the mixer without a device follows the clock (pieces end and loops
// come round on time) until the page's audio output pulls it. MP3, MIDI,
// movies and archives other than what the page brings need libraries the
// browser build leaves out: the game says so on the console and goes on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/common/message_queue.h"
#include "platform/platform.h"
#include "platform/web/web_canvas.h"

namespace velq {

class WebPlatform : public Platform {
 public:
  // `glyphs` and `canvas` outlive the platform. One at a time: the page's
  // input goes to the platform made last.
  WebPlatform(GlyphRenderer& glyphs, WebCanvas& canvas);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  bool TakeMessage(Message* out) override;
  bool PeekMessage(Message* out) override;
  int RemoveMessages(std::initializer_list<MessageKind> kinds, int limit = 0) override;
  void PostMessage(const Message& message) override;
  void WaitMessage(uint32_t deadline_ms) override;

  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  void StartTimer(uint32_t id, uint32_t period_ms) override;
  void StopTimer(uint32_t id) override;
  void SetTimerWakes(uint32_t id, bool wakes) override { timer_wakes_[id] = wakes; }

  void SetTitle(std::string_view title) override;
  void ShowMainWindow() override {}
  WindowPicture& Picture() override { return picture_; }
  void Present(const PixelRect& area) override;
  bool SetFullScreen(bool on) override;
  bool PointerPosition(int* x, int* y) override;

  void SetMenuBar(const MenuBar& menu) override { menu_ = menu; }
  void SetMenuChecked(uint32_t id, bool checked) override;
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override;
  void SetMenuVisible(bool visible) override { menu_visible_ = visible; }
  void DeleteMenuBarEntry(int32_t position) override;

  void MessageBoxOk(std::string_view caption, std::string_view text) override;
  bool MessageBoxYesNo(std::string_view caption, std::string_view text) override;
  std::string RunInputDialog(const InputDialogRequest& request, const InputCheck& check) override;

  void SetCursor(std::string_view name, const CursorImages* images) override;
  AudioOutput& Audio() override { return audio_; }
  MovieOpenResult OpenMovie(const std::string& path) override;
  GlyphRenderer& Glyphs() override { return glyphs_; }
  // No transcript in the browser: the page is the output.
  void Trace(std::string_view, std::string_view) override {}
  void ShowNotice(std::string_view text) override;

  void BeginPlayerWait(PlayerWaitKind kind, AdvancePoint advance) override;
  void EndPlayerWait() override;

  // The page's input, from the exported entry points of web_platform.cpp.
  void Post(const std::vector<Message>& messages);
  void SetPointer(int x, int y, bool inside);
  int PointerX() const { return pointer_x_; }
  int PointerY() const { return pointer_y_; }
  const MenuBar& Menu() const { return menu_; }

 private:
  void DeliverTimers();
  // The next time a waking timer is due, or UINT32_MAX.
  uint32_t NextTimerMs() const;
  void Yield(int32_t ms);

  GlyphRenderer& glyphs_;
  WebCanvas& canvas_;
  double start_ms_ = 0;
  double last_yield_ms_ = 0;
  MessageQueue queue_;
  struct Timer {
    uint32_t period_ms;
    uint32_t next_ms;
  };
  std::map<uint32_t, Timer> timers_;
  std::map<uint32_t, bool> timer_wakes_;
  WindowPicture picture_;
  MenuBar menu_;
  bool menu_visible_ = true;
  int pointer_x_ = 0, pointer_y_ = 0;
  bool pointer_inside_ = false;
  std::vector<PlayerWaitKind> player_waits_;
  MixerAudio audio_{MixerOptions{}};
};

}  // namespace velq
