// The page's side of the player (web_library.js): the calls the web
// backend makes into JavaScript. Strings are UTF-8.
#pragma once

#include <cstdint>

extern "C" {
// Sleeps until `ms` have passed (negative: no limit) or the page wakes the
// player for input, handing the browser its turn meanwhile (Asyncify).
void velq_web_wait(int32_t ms);
// Waits until the page has filled /game (and /fonts); 0 when no game came.
int velq_web_prepare_game();
// Copies the area of the 640x480 RGBA picture at `rgba` to the canvas.
void velq_web_present(const uint8_t* rgba, int32_t x, int32_t y, int32_t width, int32_t height);
void velq_web_set_title(const char* utf8);
// document.body.dataset.playerWait (null: removed) and dataset.velqState.
// `begun` is 1 when a wait begins (dataset.playerWaitCount counts them, so
// a new wait of the same kind is told from the return to an outer one) and
// 0 when one ends and the outer wait's kind, if any, shows again.
void velq_web_set_player_wait(const char* kind, int32_t begun);
void velq_web_set_state(const char* state);
// The modal box of the page (id velq-message): returns 1 for OK or yes.
int velq_web_message_box(const char* caption, const char* text, int yes_no);
// The browser's own prompt for the input dialog: returns a malloc'd
// UTF-8 string the caller frees.
char* velq_web_prompt(const char* caption, const char* prompt);
// The pointer's look: an RGBA picture with its hot spot, or the arrow
// when `rgba` is null.
void velq_web_set_cursor(const uint8_t* rgba, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
int velq_web_set_full_screen(int on);
// Frames the page shows by itself over the area (x, y, width, height):
// `count` RGBA pictures one after another, and `frames` times (ms from now)
// with the picture each puts up. The page copies them.
void velq_web_show_frames_ahead(const uint8_t* rgba, int32_t count, int32_t x, int32_t y, int32_t width, int32_t height,
                                const int32_t* delays_ms, const int32_t* pictures, int32_t frames);
void velq_web_drop_frames_ahead();
}
