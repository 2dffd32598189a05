// The menu bar, built from the shell's description.
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/desktop/desktop_platform.h"

namespace velq {
namespace {

void OnActivateSignal(GtkWidget* item, gpointer data) {
  static_cast<DesktopPlatform*>(data)->OnMenuActivate(item);
}

// The menu bar ignores a release that comes soon after the press that
// opened it (so that press-drag-release picks from a popup); a command on
// the bar itself would then need a long press. It acts on the release.
gboolean OnCommandReleaseSignal(GtkWidget* item, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (GtkWidget* bar = gtk_widget_get_parent(item); GTK_IS_MENU_SHELL(bar))
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
  static_cast<DesktopPlatform*>(data)->OnMenuActivate(item);
  return TRUE;
}

void DestroyWidget(GtkWidget* widget, gpointer) {
  gtk_widget_destroy(widget);
}

constexpr const char* kIdKey = "velq-command-id";

}  // namespace

// Popup items are check items; which of them carries the mark is the
// shell's decision alone (it calls SetMenuChecked), so the toolkit's own
// toggle on activation is undone in OnMenuActivate.
GtkWidget* DesktopPlatform::NewMenuItem(const MenuItemSpec& item, bool checkable) {
  const std::string label = Utf8FromSjis(item.label);
  GtkWidget* widget =
      checkable ? gtk_check_menu_item_new_with_label(label.c_str()) : gtk_menu_item_new_with_label(label.c_str());
  g_object_set_data(G_OBJECT(widget), kIdKey, GUINT_TO_POINTER(item.id));
  MenuEntry entry;
  entry.widget = widget;
  entry.handler = g_signal_connect(widget, "activate", G_CALLBACK(OnActivateSignal), this);
  entry.checked = item.checked;
  if (checkable) ApplyCheck(entry, item.checked);
  if (!checkable) g_signal_connect(widget, "button-release-event", G_CALLBACK(OnCommandReleaseSignal), this);
  menu_items_[item.id] = entry;
  gtk_widget_show(widget);
  return widget;
}

void DesktopPlatform::ApplyCheck(MenuEntry& entry, bool checked) {
  entry.checked = checked;
  if (!GTK_IS_CHECK_MENU_ITEM(entry.widget)) return;
  g_signal_handler_block(entry.widget, entry.handler);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), checked);
  g_signal_handler_unblock(entry.widget, entry.handler);
}

void DesktopPlatform::SetMenuBar(const MenuBar& menu) {
  Touch();
  menu_items_.clear();
  gtk_container_foreach(GTK_CONTAINER(menu_bar_), DestroyWidget, nullptr);
  for (const MenuBar::Popup& entry : menu.entries) {
    if (entry.items.empty()) {
      // A command on the bar itself: it acts on the click, no popup opens.
      GtkWidget* item = NewMenuItem(MenuItemSpec{entry.command_id, entry.label, false}, false);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar_), item);
      continue;
    }
    GtkWidget* head = gtk_menu_item_new_with_label(Utf8FromSjis(entry.label).c_str());
    GtkWidget* popup = gtk_menu_new();
    for (const MenuItemSpec& item : entry.items) gtk_menu_shell_append(GTK_MENU_SHELL(popup), NewMenuItem(item, true));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(head), popup);
    gtk_widget_show_all(head);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar_), head);
  }
}

void DesktopPlatform::DeleteMenuBarEntry(int32_t position) {
  Touch();
  if (position < 0) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_bar_));
  auto* head = static_cast<GtkWidget*>(g_list_nth_data(children, static_cast<guint>(position)));
  g_list_free(children);
  if (!head) return;
  // Forget the commands that go with it, so no check is set on a widget
  // that is gone.
  auto forget = [this](GtkWidget* item) {
    menu_items_.erase(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey)));
  };
  if (GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(head))) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(popup));
    for (GList* i = items; i; i = i->next) forget(static_cast<GtkWidget*>(i->data));
    g_list_free(items);
  } else {
    forget(head);
  }
  gtk_widget_destroy(head);
}

void DesktopPlatform::SetMenuChecked(uint32_t id, bool checked) {
  Touch();
  auto it = menu_items_.find(id);
  if (it != menu_items_.end()) ApplyCheck(it->second, checked);
}

void DesktopPlatform::InsertMenuItem(uint32_t before_id, const MenuItemSpec& item) {
  Touch();
  auto it = menu_items_.find(before_id);
  if (it == menu_items_.end()) {
    std::fprintf(stderr, "velquorin: no menu item %u to insert before\n", before_id);
    return;
  }
  GtkWidget* before = it->second.widget;
  GtkWidget* popup = gtk_widget_get_parent(before);
  if (!GTK_IS_MENU(popup)) return;  // top-level commands hold no items
  GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
  const int position = g_list_index(children, before);
  g_list_free(children);
  gtk_menu_shell_insert(GTK_MENU_SHELL(popup), NewMenuItem(item, true), position);
}

void DesktopPlatform::OnMenuActivate(GtkWidget* item) {
  const uint32_t id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kIdKey));
  auto it = menu_items_.find(id);
  if (it != menu_items_.end()) ApplyCheck(it->second, it->second.checked);
  queue_.Push({MessageKind::kCommand, 0, 0, id});
}

}  // namespace velq
