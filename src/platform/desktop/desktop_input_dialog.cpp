// The modal input dialog: caption, prompt, one edit field and the 決定
// button, no close box. The edit field is a GtkEntry, so the user's input
// method (IBus, Fcitx, ...) works in it through GTK's IM context.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/common/entry_check.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/encoding.h"
#include "platform/end_signals.h"

namespace velq {
namespace {

// Dialog units are a quarter of the font's average character width across
// and an eighth of its height down; with the dialog's own font they give
// the box the proportions players know from the original.
struct DialogUnits {
  double x_px = 1.5, y_px = 1.5;  // a 6x12 pixel font, should the font give nothing

  int X(int du) const { return static_cast<int>(std::lround(du * x_px)); }
  int Y(int du) const { return static_cast<int>(std::lround(du * y_px)); }
};

DialogUnits UnitsOf(GtkWidget* widget) {
  DialogUnits u;
  PangoContext* context = gtk_widget_get_pango_context(widget);
  PangoFontMetrics* m = pango_context_get_metrics(context, nullptr, nullptr);
  if (!m) return u;
  const double width = pango_font_metrics_get_approximate_char_width(m) / double{PANGO_SCALE};
  const double height = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double{PANGO_SCALE};
  pango_font_metrics_unref(m);
  if (width > 0 && height > 0) u = DialogUnits{width / 4, height / 8};
  return u;
}

// Points to pixels at the screen's resolution (96 when it reports none).
int PointsToPixels(GtkWidget* widget, int pt) {
  double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(widget));
  if (dpi <= 0) dpi = 96;
  return static_cast<int>(std::lround(pt * dpi / 72));
}

struct Controls {
  GtkWidget* dialog = nullptr;
  GtkWidget* fixed = nullptr;
  GtkWidget* prompt = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* button = nullptr;
};

void Place(Controls& c, GtkWidget* w, int x, int y, int width, int height) {
  gtk_widget_set_size_request(w, std::max(width, 1), std::max(height, 1));
  gtk_fixed_move(GTK_FIXED(c.fixed), w, x, y);
}

void LayOut(Controls& c, const InputDialogRequest& request) {
  const DialogUnits u = UnitsOf(c.dialog);
  auto place_du = [&](GtkWidget* w, const DialogUnitRect& r) {
    Place(c, w, u.X(r.x), u.Y(r.y), u.X(r.width), u.Y(r.height));
  };
  place_du(c.prompt, kInputDialogPrompt);
  place_du(c.entry, kInputDialogEdit);
  place_du(c.button, kInputDialogButton);
  int width = u.X(kInputDialogBox.width), height = u.Y(kInputDialogBox.height);
  if (request.has_layout) {
    // The script's sizes: the box, the edit field where it is, and the
    // button beside the field's right end, as tall as the field.
    width = PointsToPixels(c.dialog, request.dialog_width_pt);
    height = PointsToPixels(c.dialog, request.dialog_height_pt);
    const int edit_w = PointsToPixels(c.dialog, request.edit_width_pt);
    const int edit_h = PointsToPixels(c.dialog, request.edit_height_pt);
    const int margin = PointsToPixels(c.dialog, kInputDialogMarginPt);
    const int button_w = u.X(kInputDialogButton.width);
    Place(c, c.entry, u.X(kInputDialogEdit.x), u.Y(kInputDialogEdit.y), edit_w, edit_h);
    Place(c, c.button, width - button_w - margin, u.Y(kInputDialogEdit.y), button_w, edit_h);
  }
  gtk_widget_set_size_request(c.fixed, std::max(width, 1), std::max(height, 1));
}

// The close box is gone and Escape or a window manager's close request
// does nothing: only a valid entry ends the dialog.
gboolean RefuseDelete(GtkWidget*, GdkEvent*, gpointer) {
  return TRUE;
}

void OnConfirm(GtkWidget*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

Controls BuildDialog(GtkWidget* owner, const InputDialogRequest& request) {
  Controls c;
  c.dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(c.dialog);
  gtk_window_set_title(window, Utf8FromSjis(request.caption).c_str());
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_deletable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (owner && gtk_widget_get_visible(owner)) {
    gtk_window_set_transient_for(window, GTK_WINDOW(owner));
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  g_signal_connect(c.dialog, "delete-event", G_CALLBACK(RefuseDelete), nullptr);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(c.dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 0);
  // The button lives beside the field, not in a row of its own.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_hide(gtk_dialog_get_action_area(GTK_DIALOG(c.dialog)));
  G_GNUC_END_IGNORE_DEPRECATIONS
  c.fixed = gtk_fixed_new();
  gtk_box_pack_start(GTK_BOX(content), c.fixed, TRUE, TRUE, 0);
  c.prompt = gtk_label_new(Utf8FromSjis(request.prompt).c_str());
  gtk_label_set_xalign(GTK_LABEL(c.prompt), 0);
  gtk_label_set_ellipsize(GTK_LABEL(c.prompt), PANGO_ELLIPSIZE_END);
  c.entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(c.entry), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(c.entry), 1);  // the size request alone decides
  c.button = gtk_button_new_with_label("決定");
  gtk_widget_set_can_default(c.button, TRUE);
  g_signal_connect(c.button, "clicked", G_CALLBACK(OnConfirm), c.dialog);
  for (GtkWidget* w : {c.prompt, c.entry, c.button}) gtk_fixed_put(GTK_FIXED(c.fixed), w, 0, 0);
  LayOut(c, request);
  gtk_window_set_default(window, c.button);
  gtk_widget_show_all(c.fixed);
  gtk_widget_grab_focus(c.entry);
  return c;
}

}  // namespace

// A signal closes the dialog (and a refusal's box over it) without an
// entry; the run ends then, as it does from any box.
std::string DesktopDialogs::Input(const InputDialogRequest& request, const InputCheck& check) {
  StopRunOnEndSignal();
  loop_.Touch();
  Controls c = BuildDialog(owner_, request);
  auto end_if_signalled = [&] {
    if (!EndSignalPending()) return;
    gtk_widget_destroy(c.dialog);
    loop_.Touch();
    StopRunOnEndSignal();
  };
  std::string accepted;
  for (;;) {
    // gtk_dialog_run pumps the main loop, so the game window keeps painting.
    const int response = gtk_dialog_run(GTK_DIALOG(c.dialog));
    end_if_signalled();
    if (response != GTK_RESPONSE_OK) continue;
    const std::optional<InputRefusal> refusal =
        ConvertAndCheckEntry(gtk_entry_get_text(GTK_ENTRY(c.entry)), request, check, &accepted);
    if (!refusal) break;
    RunBox(c.dialog, refusal->caption, refusal->text, false);
    end_if_signalled();
    gtk_widget_grab_focus(c.entry);
  }
  gtk_widget_destroy(c.dialog);
  loop_.Touch();
  return accepted;
}

}  // namespace velq
