// Native message boxes, modal over the main window.
#include "platform/desktop/desktop_dialogs.h"

#include <gtk/gtk.h>

#include "platform/desktop/desktop_platform.h"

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

// Runs one box to its answer. gtk_dialog_run pumps the main loop itself,
// so the window keeps painting while the player reads; the window timers,
// which only our own passes look at, catch up with one tick afterwards.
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

// A signal while a box is open closes it, and the run ends right after.
void DesktopPlatform::MessageBoxOk(std::string_view caption, std::string_view text) {
  StopRunOnEndSignal();
  RunBox(window_, caption, text, false);
  Touch();
  StopRunOnEndSignal();
}

// Closing the box without an answer counts as No.
bool DesktopPlatform::MessageBoxYesNo(std::string_view caption, std::string_view text) {
  StopRunOnEndSignal();
  const bool yes = RunBox(window_, caption, text, true) == GTK_RESPONSE_YES;
  Touch();
  StopRunOnEndSignal();
  return yes;
}

}  // namespace velq
