// The desktop's part in loading a script again while the game plays: a
// watch on the game folder that asks for the reload when a script file
// changes, and the short notice that says it was done, in the window's
// title for a few seconds.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/desktop_loop.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GFileMonitor GFileMonitor;
typedef struct _GFile GFile;

namespace velq {

class DesktopReload {
 public:
  DesktopReload(GtkWidget* window, DesktopLoop& loop) : window_(window), loop_(loop) {}
  ~DesktopReload();
  DesktopReload(const DesktopReload&) = delete;
  DesktopReload& operator=(const DesktopReload&) = delete;

  // Watches the current folder for the files `names` (ASCII case ignored).
  // An editor writes a file in several steps (or writes another and
  // renames it): the request is pushed once no change came for a moment.
  void Watch(const std::vector<std::string>& names);
  // `text` (Shift-JIS) after the window's title until the notice ends.
  void Notice(std::string_view text);

  // GLib's callbacks, for the sources this object made.
  void OnChange(GFile* file, GFile* other);
  void OnSettled();
  void OnNoticeOver();

 private:
  bool Watched(GFile* file) const;

  GtkWidget* window_;
  DesktopLoop& loop_;
  GFileMonitor* monitor_ = nullptr;
  std::set<std::string> names_;  // lower case
  unsigned settle_source_ = 0;
  unsigned notice_source_ = 0;
  std::string title_;        // the title the notice was added to (UTF-8)
  std::string shown_title_;  // the title with the notice
};

}  // namespace velq
