// launch_floor: what the launch figure of window_figures.sh cannot go
// below with this toolkit on this machine and X server: a bare GTK 3
// window of the game's shape (its menu bar of eight entries over a 640x480
// area), the area painted black with one white block where the first text
// would be. No engine, no script, no fonts of our own, no sound.
#include <gtk/gtk.h>

#include <initializer_list>

namespace {

gboolean Draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 8, 16, 48, 24);
  cairo_fill(cr);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // The class the probe looks for, and no GL probe: as the program does.
  g_set_prgname("Velquorin");
  g_setenv("GDK_GL", "disable", FALSE);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bar = gtk_menu_bar_new();
  for (const char* name :
       {"終了", "画面", "フォント", "選択肢まで進む", "表示形式", "文字速度", "ＷＡＶＥ", "バージョン情報"})
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label(name));
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 640, 480);
  g_signal_connect(area, "draw", G_CALLBACK(Draw), nullptr);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), area, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
