// The menu bar, built from the shell's description. A choice on it becomes
// a kCommand message with the item's identifier; which popup items carry
// the check mark is the shell's decision alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/desktop/desktop_loop.h"
#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;

namespace velq {

class DesktopMenuBar {
 public:
  // Makes the bar's widget, empty and shown; the window packs it.
  explicit DesktopMenuBar(DesktopLoop& loop);
  DesktopMenuBar(const DesktopMenuBar&) = delete;
  DesktopMenuBar& operator=(const DesktopMenuBar&) = delete;

  GtkWidget* Widget() const { return bar_; }
  void Set(const Platform::MenuBar& menu);
  void SetChecked(uint32_t id, bool checked);
  void Insert(uint32_t before_id, const MenuItemSpec& item);
  void DeleteEntry(int32_t position);

  // Whether the bar is to show (the game may hide it); the window shows it
  // as set once it is back in its place (ShowAsSet).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void ShowAsSet();
  // The rows the bar takes in a window, shown or not at the moment
  // (leaving full screen, the window is sized before it shows again).
  int Height();

  // Items of the window's own, not the game's: `append` adds them to the
  // bar after the game's entries each time the bar is set.
  void SetOwnItems(std::function<void(GtkWidget* bar)> append) { append_own_ = std::move(append); }

  // Called from the items' signals.
  void OnActivate(GtkWidget* item);

 private:
  struct Entry {
    GtkWidget* widget = nullptr;
    unsigned long handler = 0;  // "activate" handler, blocked while we set the check
    bool checked = false;
  };
  GtkWidget* NewItem(const MenuItemSpec& item, bool checkable);
  void ApplyCheck(Entry& entry, bool checked);

  DesktopLoop& loop_;
  GtkWidget* bar_ = nullptr;
  std::map<uint32_t, Entry> items_;
  bool visible_ = true;
  std::function<void(GtkWidget* bar)> append_own_;
};

}  // namespace velq
