// The window's menu bar, as the engine sees it: a part of the seam of its
// own, which Platform offers. The shell builds the bar from a description;
// item ids are the command identifiers posted back as kCommand messages.
// Labels are Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velq {

// One item of a popup: the command it posts, its label and its check mark.
struct MenuItemSpec {
  uint32_t id = 0;
  std::string label;  // Shift-JIS
  bool checked = false;
};

class WindowMenu {
 public:
  struct MenuBar {
    struct Popup {
      std::string label;                // Shift-JIS; empty label: top-level command
      uint32_t command_id = 0;          // for a top-level command
      std::vector<MenuItemSpec> items;  // for a popup
    };
    std::vector<Popup> entries;
  };
  virtual void SetMenuBar(const MenuBar& menu) = 0;
  virtual void SetMenuChecked(uint32_t id, bool checked) = 0;
  // Inserts an item into the popup that holds `before_id`, just before it.
  virtual void InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) = 0;
  virtual void SetMenuVisible(bool visible) = 0;
  // Removes the entry at a 0-based position of the bar (a command or a
  // whole popup); a position with no entry changes nothing.
  virtual void DeleteMenuBarEntry(int32_t position) = 0;

 protected:
  // Owned as a part of a Platform, never on its own.
  ~WindowMenu() = default;
};

}  // namespace velq
