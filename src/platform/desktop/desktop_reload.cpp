/*
 * Watches the current directory for changes to a set of named files and, once a burst of changes
 * goes quiet, pushes one reload control into the loop. Directory events reach OnChange, which
 * restarts a timer; when that runs out, OnSettled sends the message. Separately, Notice puts a
 * text in the window title for a while, and OnNoticeOver restores the old title. The timers and
 * the monitor's signal hold a bare pointer to the object, so the destructor detaches them all.
 */
#include "platform/desktop/desktop_reload.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/controls.h"
#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/platform.h"

namespace velq {
namespace {

// An editor's save is over well within this; a second save after it is
// a second reload.
constexpr unsigned kSettleMs = 250;
constexpr unsigned kNoticeMs = 3000;

// Folds ASCII letters only, so the bytes of multi-byte characters pass unchanged. Watched names
// and reported names both go through it, which makes the match ignore ASCII case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void Changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent, gpointer self) {
  static_cast<DesktopReload*>(self)->OnChange(file, other);
}

gboolean Settled(gpointer self) {
  static_cast<DesktopReload*>(self)->OnSettled();
  return G_SOURCE_REMOVE;
}

gboolean NoticeOver(gpointer self) {
  static_cast<DesktopReload*>(self)->OnNoticeOver();
  return G_SOURCE_REMOVE;
}

}  // namespace

DesktopReload::~DesktopReload() {
  if (settle_source_) g_source_remove(settle_source_);
  if (notice_source_) g_source_remove(notice_source_);
  if (monitor_) {
    g_signal_handlers_disconnect_by_data(monitor_, this);
    g_file_monitor_cancel(monitor_);
    g_object_unref(monitor_);
  }
}

void DesktopReload::Watch(const std::vector<std::string>& names) {
  if (monitor_) return;
  for (const std::string& name : names) names_.insert(Lower(name));
  GFile* folder = g_file_new_for_path(".");
  GError* error = nullptr;
  monitor_ = g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  g_object_unref(folder);
  if (!monitor_) {
    // The game plays on; only F5 reloads.
    Diagnostic(std::string("cannot watch the script files for changes: ") + (error ? error->message : "?"));
    if (error) g_error_free(error);
    return;
  }
  g_signal_connect(monitor_, "changed", G_CALLBACK(Changed), this);
}

bool DesktopReload::Watched(GFile* file) const {
  if (!file) return false;
  char* base = g_file_get_basename(file);
  const bool watched = base && names_.count(Lower(base));
  g_free(base);
  return watched;
}

void DesktopReload::OnChange(GFile* file, GFile* other) {
  // A rename carries the new name in `other`, so a save made by renaming a temporary file over a
  // watched one counts too.
  if (!Watched(file) && !Watched(other)) return;
  if (settle_source_) g_source_remove(settle_source_);
  // Each change restarts the wait: saves at 0 and 200 ms give one reload, at about 450 ms.
  settle_source_ = g_timeout_add(kSettleMs, Settled, this);
}

void DesktopReload::OnSettled() {
  // The source ends when its callback returns, so its id must not be removed later.
  settle_source_ = 0;
  loop_.Push({MessageKind::kControl, 0, 0, static_cast<uint32_t>(Control::kReload)});
}

void DesktopReload::Notice(std::string_view text) {
  const std::string notice = Utf8FromSjis(text);
  Diagnostic(notice);
  const char* now = gtk_window_get_title(GTK_WINDOW(window_));
  const std::string current = now ? now : "";
  // A notice over a notice keeps the title from before the first.
  if (!notice_source_ || current != shown_title_) title_ = current;
  // With title "A", notices "x" then "y" show "A - x", then "A - y".
  shown_title_ = title_.empty() ? notice : title_ + " - " + notice;
  gtk_window_set_title(GTK_WINDOW(window_), shown_title_.c_str());
  loop_.Touch();
  if (notice_source_) g_source_remove(notice_source_);
  notice_source_ = g_timeout_add(kNoticeMs, NoticeOver, this);
}

void DesktopReload::OnNoticeOver() {
  notice_source_ = 0;
  const char* now = gtk_window_get_title(GTK_WINDOW(window_));
  // A title the game set since stays.
  if (now && shown_title_ == now) gtk_window_set_title(GTK_WINDOW(window_), title_.c_str());
}

}  // namespace velq
