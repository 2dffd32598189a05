// The menu bar, built from the shell's description.
#include "platform/desktop/desktop_menu.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace velq {
namespace {

void OnActivateSignal(GtkWidget* item, gpointer data) {
  static_cast<DesktopMenuBar*>(data)->OnActivate(item);
}

// The menu bar ignores a release that comes soon after the press that
// opened it (so that press-drag-release picks from a popup); a command on
// the bar itself would then need a long press. It acts on the release.
gboolean OnCommandReleaseSignal(GtkWidget* item, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (GtkWidget* bar = gtk_widget_get_parent(item); GTK_IS_MENU_SHELL(bar))
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
  static_cast<DesktopMenuBar*>(data)->OnActivate(item);
  return TRUE;
}

void DestroyWidget(GtkWidget* widget, gpointer) {
  gtk_widget_destroy(widget);
}

constexpr const char* kIdKey = "velq-command-id";

// The menu bar normally shows the window's background through it; floating
// over the picture in full screen it needs one of its own.
void GiveOpaqueBackground(GtkWidget* menu_bar) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "menubar { background-color: @theme_bg_color; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(menu_bar), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

DesktopMenuBar::DesktopMenuBar(DesktopLoop& loop) : loop_(loop), bar_(gtk_menu_bar_new()) {
  GiveOpaqueBackground(bar_);
}

void DesktopMenuBar::SetVisible(bool visible) {
  loop_.Touch();
  visible_ = visible;
  gtk_widget_set_visible(bar_, visible);
}

void DesktopMenuBar::ShowAsSet() {
  gtk_widget_set_visible(bar_, visible_);
}

int DesktopMenuBar::Height() {
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(bar_, &minimum, &natural);
  return natural;
}

// Popup items are check items; which of them carries the mark is the
// shell's decision alone (it calls SetMenuChecked), so the toolkit's own
// toggle on activation is undone in OnActivate.
GtkWidget* DesktopMenuBar::NewItem(const MenuItemSpec& item, bool checkable) {
  const std::string label = Utf8FromSjis(item.label);
  GtkWidget* widget =
      checkable ? gtk_check_menu_item_new_with_label(label.c_str()) : gtk_menu_item_new_with_label(label.c_str());
  g_object_set_data(G_OBJECT(widget), kIdKey, GUINT_TO_POINTER(item.id));
  Entry entry;
  entry.widget = widget;
  entry.handler = g_signal_connect(widget, "activate", G_CALLBACK(OnActivateSignal), this);
  entry.checked = item.checked;
  if (checkable) ApplyCheck(entry, item.checked);
  if (!checkable) g_signal_connect(widget, "button-release-event", G_CALLBACK(OnCommandReleaseSignal), this);
  items_[item.id] = entry;
  gtk_widget_show(widget);
  return widget;
}

void DesktopMenuBar::ApplyCheck(Entry& entry, bool checked) {
  entry.checked = checked;
  if (!GTK_IS_CHECK_MENU_ITEM(entry.widget)) return;
  g_signal_handler_block(entry.widget, entry.handler);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), checked);
  g_signal_handler_unblock(entry.widget, entry.handler);
}

void DesktopMenuBar::Set(const Platform::MenuBar& menu) {
  loop_.Touch();
  items_.clear();
  gtk_container_foreach(GTK_CONTAINER(bar_), DestroyWidget, nullptr);
  for (const Platform::MenuBar::Popup& entry : menu.entries) {
    if (entry.items.empty()) {
      // A command on the bar itself: it acts on the click, no popup opens.
      GtkWidget* item = NewItem(MenuItemSpec{entry.command_id, entry.label, false}, false);
      gtk_menu_shell_append(GTK_MENU_SHELL(bar_), item);
      continue;
    }
    GtkWidget* head = gtk_menu_item_new_with_label(Utf8FromSjis(entry.label).c_str());
    GtkWidget* popup = gtk_menu_new();
    for (const MenuItemSpec& item : entry.items) gtk_menu_shell_append(GTK_MENU_SHELL(popup), NewItem(item, true));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(head), popup);
    gtk_widget_show_all(head);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_), head);
  }
  if (append_own_) append_own_(bar_);
}

void DesktopMenuBar::DeleteEntry(int32_t position) {
  loop_.Touch();
  if (position < 0) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar_));
  auto* head = static_cast<GtkWidget*>(g_list_nth_data(children, static_cast<guint>(position)));
  g_list_free(children);
  if (!head) return;
  // Forget the commands that go with it, so no check is set on a widget
  // that is gone.
  auto forget = [this](GtkWidget* item) { items_.erase(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey))); };
  if (GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(head))) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(popup));
    for (GList* i = items; i; i = i->next) forget(static_cast<GtkWidget*>(i->data));
    g_list_free(items);
  } else {
    forget(head);
  }
  gtk_widget_destroy(head);
}

void DesktopMenuBar::SetChecked(uint32_t id, bool checked) {
  loop_.Touch();
  auto it = items_.find(id);
  if (it != items_.end()) ApplyCheck(it->second, checked);
}

void DesktopMenuBar::Insert(uint32_t before_id, const MenuItemSpec& item) {
  loop_.Touch();
  auto it = items_.find(before_id);
  if (it == items_.end()) {
    std::fprintf(stderr, "velquorin: no menu item %u to insert before\n", before_id);
    return;
  }
  GtkWidget* before = it->second.widget;
  GtkWidget* popup = gtk_widget_get_parent(before);
  if (!GTK_IS_MENU(popup)) return;  // top-level commands hold no items
  GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
  const int position = g_list_index(children, before);
  g_list_free(children);
  gtk_menu_shell_insert(GTK_MENU_SHELL(popup), NewItem(item, true), position);
}

void DesktopMenuBar::OnActivate(GtkWidget* item) {
  const uint32_t id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey));
  auto it = items_.find(id);
  if (it != items_.end()) ApplyCheck(it->second, it->second.checked);
  loop_.Push({MessageKind::kCommand, 0, 0, id});
}

}  // namespace velq
