// Where the lines the player sees leave the program: reading aids and
// translation tools (the clipboard, a loopback WebSocket server). Output
// only: nothing behind this interface changes the game, and no call may
// make the game wait (a receiver that cannot keep up drops, it never
// blocks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velq {

class TextOut {
 public:
  virtual ~TextOut() = default;
  // One finished line as the player saw it: plain UTF-8, the in-text
  // escapes taken out, variables expanded, a continued line joined to the
  // one it continues. Called as the display stops for the player (a click
  // wait) or finishes the line, never with an empty line.
  virtual void LineShown(std::string_view utf8) = 0;
  // A choice list as it appears: its items, plain UTF-8, in order.
  virtual void ChoicesShown(const std::vector<std::string>& items_utf8) = 0;
  // The text page was emptied (a page wait ended): what follows starts a
  // new page.
  virtual void PageBreak() = 0;
};

}  // namespace velq
