// The window's text out: each line the player sees goes to the clipboard
// and the primary selection while the menu bar's own toggle
// "テキストをクリップボードへ" is on (off by default, remembered in the
// settings store as TextToClipboard), and on to a further receiver (the
// text server) either way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_out.h"

typedef struct _GtkWidget GtkWidget;

namespace velq {

class DesktopClipboard : public TextOut {
 public:
  // Reads the remembered setting. GTK must be initialised.
  DesktopClipboard();
  DesktopClipboard(const DesktopClipboard&) = delete;
  DesktopClipboard& operator=(const DesktopClipboard&) = delete;

  // Where the lines go besides the clipboard (not owned; null: nowhere).
  void SetNext(TextOut* next) { next_ = next; }
  bool On() const { return on_; }
  // Turns copying on or off and remembers it for the next run.
  void SetOn(bool on);

  // Appends the toggle to `bar` (the menu bar, after the game's entries).
  void AppendToggle(GtkWidget* bar);
  void OnToggled(GtkWidget* item);

  void LineShown(std::string_view utf8) override;
  void ChoicesShown(const std::vector<std::string>& items_utf8) override;
  void PageBreak() override;

 private:
  void Copy(const std::string& utf8);
  TextOut* next_ = nullptr;
  bool on_ = false;
};

}  // namespace velq
