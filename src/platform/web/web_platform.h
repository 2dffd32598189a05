// The browser backend: the window picture on a canvas, the page's mouse,
// keyboard and touch input, the clock and timers of the browser, and the
// engine's blocking waits handed to the browser through Asyncify (the
// engine's loops stay as they are; a wait returns to the browser until its
// deadline or the next input).
//
// Sound: the mixer without a device follows the clock (pieces end and loops
// come round on time) until the page's audio output pulls it. MP3, MIDI
// and movies need libraries the browser build leaves out: the game says so
// once and goes on (a movie is skipped, as if it had played).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/common/message_queue.h"
#include "platform/platform.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_dialogs.h"
#include "platform/web/web_menu.h"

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

  // A small looping animation (the click wait's cursor) is shown by the
  // page on its own timers, so that the engine sleeps until the player
  // acts. It never ends by itself: the canvas keeps its place whatever the
  // page's size.
  bool CanShowFramesAhead() override { return true; }
  bool ShowFramesAhead(const FramesAhead& ahead) override;
  bool FramesAheadShowing() override { return ahead_showing_; }
  void DropFramesAhead() override;
  // The picture as the canvas shows it (RGBA, top row first): the window
  // picture, with the frame handed ahead that is up now over its area.
  const uint8_t* ShownPicture();

  void SetMenuBar(const MenuBar& menu) override {
    menu_ = menu;
    bar_.Set(menu);
  }
  void SetMenuChecked(uint32_t id, bool checked) override;
  void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) override;
  void SetMenuVisible(bool visible) override {
    menu_visible_ = visible;
    bar_.SetVisible(visible);
  }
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
  // A line for the player on the page and on the console (UTF-8).
  void Notice(std::string_view utf8);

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
  bool said_movies_skip_ = false;
  bool ahead_showing_ = false;
  FramesAhead ahead_;
  std::vector<PlayerWaitKind> player_waits_;
  WebDialogs dialogs_;
  WebAudio audio_{[this](std::string_view utf8) { Notice(utf8); }};
  // The page's bar: a choice posts the command as the desktop's bar does.
  WebMenu bar_{[this](uint32_t id) { PostMessage({MessageKind::kCommand, 0, 0, id}); }};
};

}  // namespace velq
