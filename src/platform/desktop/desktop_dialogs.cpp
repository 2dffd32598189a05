// Native message boxes, modal over the main window.
#include "platform/desktop/desktop_dialogs.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/encoding.h"
#include "platform/end_signals.h"

namespace velq {
namespace {

// A yes/no box answers the letters its buttons show, Y and N, without the
// Alt key a mnemonic needs, and Escape is No, as desktop dialogs do. Other
// keys keep their usual meaning (Enter takes the default, Tab moves).
gboolean YesNoKey(GtkWidget* dialog, GdkEventKey* event, gpointer) {
  const GdkModifierType held =
      static_cast<GdkModifierType>(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK));
  if (held != 0) return FALSE;
  int response = 0;
  switch (gdk_keyval_to_lower(event->keyval)) {
    case GDK_KEY_y:
      response = GTK_RESPONSE_YES;
      break;
    case GDK_KEY_n:
    case GDK_KEY_Escape:
      response = GTK_RESPONSE_NO;
      break;
    default:
      return FALSE;
  }
  gtk_dialog_response(GTK_DIALOG(dialog), response);
  return TRUE;
}

// A box is only as wide as its text, and a short text beside a longer
// caption ("バージョン情報" over one line of version text) left the window
// manager room for a few letters of the title. Asks for the width the
// caption needs in the title bar: its letters a quarter wider, as title
// fonts are often bold and larger, plus the bar's icon and three buttons.
void MakeRoomForTitle(GtkWidget* dialog, const std::string& title_utf8) {
  constexpr int kTitleBarButtonsPx = 120;
  PangoLayout* layout = gtk_widget_create_pango_layout(dialog, title_utf8.c_str());
  int width_px = 0;
  int height_px = 0;
  pango_layout_get_pixel_size(layout, &width_px, &height_px);
  g_object_unref(layout);
  gtk_widget_set_size_request(dialog, width_px * 5 / 4 + kTitleBarButtonsPx, -1);
}

}  // namespace

int RunBox(GtkWidget* owner, std::string_view caption, std::string_view text, bool yes_no) {
  GtkWindow* parent = owner && gtk_widget_get_visible(owner) ? GTK_WINDOW(owner) : nullptr;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, yes_no ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER,
                             GTK_BUTTONS_NONE, "%s", Utf8FromSjis(text).c_str());
  const std::string title = Utf8FromSjis(caption);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  MakeRoomForTitle(dialog, title);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (!parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  if (yes_no) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "はい(_Y)", GTK_RESPONSE_YES);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "いいえ(_N)", GTK_RESPONSE_NO);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(YesNoKey), nullptr);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

DesktopDialogs::DesktopDialogs(GtkWidget* owner, DesktopLoop& loop) : owner_(owner), loop_(loop) {
  WatchEndSignals();
}

// A signal may reach any of GLib's threads, so the main thread learns of
// it from the pipe, which is among the descriptors every pass polls. A box
// open at that moment is closed without an answer; the next queue or clock
// call then ends the run.
void DesktopDialogs::WatchEndSignals() {
  if (EndSignalFd() < 0) return;
  end_signal_source_ = g_unix_fd_add(
      EndSignalFd(), G_IO_IN,
      [](int, GIOCondition, void*) -> gboolean {
        DrainEndSignalFd();
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
          if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
      },
      nullptr);
}

void DesktopDialogs::StopWatching() {
  if (end_signal_source_) g_source_remove(end_signal_source_);
  end_signal_source_ = 0;
}

void DesktopDialogs::Ok(std::string_view caption, std::string_view text) {
  StopRunOnEndSignal();
  RunBox(owner_, caption, text, false);
  loop_.Touch();
  StopRunOnEndSignal();
}

bool DesktopDialogs::YesNo(std::string_view caption, std::string_view text) {
  StopRunOnEndSignal();
  const bool yes = RunBox(owner_, caption, text, true) == GTK_RESPONSE_YES;
  loop_.Touch();
  StopRunOnEndSignal();
  return yes;
}

}  // namespace velq
