// What the page's input events become: the engine's Message values, as
// the desktop backend makes them from the toolkit's events. Pure
// translation, no browser call, so it is the same on every machine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace velq {

// A pointer event of the page, already in 640x480 picture coordinates.
// A tap of a touch screen arrives as a move and the left button's press
// and release; a long press as the right button's.
enum class WebPointer : int32_t {
  kMove = 0,
  kLeftDown = 1,
  kLeftUp = 2,
  kRightDown = 3,
  kRightUp = 4,
  kMiddleClick = 5,
};

// The messages of one pointer event at (x, y).
std::vector<Message> TranslatePointer(WebPointer kind, int32_t x, int32_t y);

// A key of the page's keydown/keyup: `key` is KeyboardEvent.key (UTF-8),
// `repeat` its auto-repeat flag.
struct WebKey {
  std::string_view key;
  bool ctrl = false, alt = false, repeat = false;
};

// The messages of a key press with the pointer at (x, y); `*handled` says
// whether the page should keep the key from the browser (false for keys
// the game does not take, such as Ctrl+R or F5 in the browser).
std::vector<Message> TranslateKeyDown(const WebKey& key, int32_t x, int32_t y, bool* handled);
std::vector<Message> TranslateKeyUp(const WebKey& key);

// The wheel: one Control a notch, up when `notches` is negative.
std::vector<Message> TranslateWheel(int32_t notches, int32_t x, int32_t y);

}  // namespace velq
