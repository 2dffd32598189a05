// The menu bar in the browser: an HTML bar above the canvas (page/
// menu_bar.js draws it), built from the shell's description as the
// desktop's is. A choice on it becomes the same kCommand message with the
// item's identifier; which items carry the check mark is the shell's
// decision alone. The popups that choose one of several (画面, フォント,
// 表示形式, 文字速度) show their marks as radio marks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window_menu.h"

namespace velq {

class WebMenu {
 public:
  // `command` is called with the item's identifier when the player picks
  // it; the platform posts the kCommand message.
  explicit WebMenu(std::function<void(uint32_t id)> command);
  ~WebMenu();
  WebMenu(const WebMenu&) = delete;
  WebMenu& operator=(const WebMenu&) = delete;

  void Set(const WindowMenu::MenuBar& menu);
  void SetChecked(uint32_t id, bool checked);
  // Into the popup that holds `before_id`, just before it; top-level
  // commands hold no items, and an unknown id changes nothing.
  void Insert(uint32_t before_id, const MenuItemSpec& item);
  void SetVisible(bool visible);
  void DeleteEntry(int32_t position);

  // Called by the page when the player picks `id`.
  void Choose(uint32_t id) {
    if (command_) command_(id);
  }

  // The bar as the page draws it (UTF-8 JSON), for the page and for tests.
  std::string Json() const;

 private:
  void Show() const;

  std::function<void(uint32_t)> command_;
  WindowMenu::MenuBar menu_;
  bool visible_ = true;
};

}  // namespace velq
