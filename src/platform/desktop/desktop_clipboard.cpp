// The clipboard toggle and the copying behind it. Setting the clipboard
// only claims it: the text is handed over when another program asks, so
// the game never waits for one.
#include "platform/desktop/desktop_clipboard.h"

#include <gtk/gtk.h>

#include "platform/diagnostics.h"
#include "platform/encoding.h"
#include "platform/settings.h"

namespace velq {
namespace {

constexpr const char* kSettingsKey = "Software\\Velquorin";
constexpr const char* kSettingName = "TextToClipboard";
constexpr const char* kToggleLabel = "テキストをクリップボードへ";

// `data` is the pointer that AppendToggle registered.
void OnToggledSignal(GtkWidget* item, gpointer data) {
  static_cast<DesktopClipboard*>(data)->OnToggled(item);
}

}  // namespace

DesktopClipboard::DesktopClipboard() {
  const std::string text = Utf8FromSjis(ReadRegistryString(kSettingsKey, kSettingName));
  on_ = text == "1";
  // Any other value leaves copying off and is reported; an empty one is off without a message.
  if (!text.empty() && text != "0" && text != "1") Diagnostic("ignoring the setting TextToClipboard=" + text);
}

void DesktopClipboard::SetOn(bool on) {
  // Set before the write, so the choice holds for this run even if it cannot be remembered.
  on_ = on;
  const RegistryValue value{kSettingName, on ? "1" : "0"};
  if (!WriteRegistryStrings(kSettingsKey, {&value, 1})) Diagnostic("cannot remember the clipboard setting");
}

void DesktopClipboard::AppendToggle(GtkWidget* bar) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(kToggleLabel);
  // Set before the signal is connected; otherwise showing a remembered "on" would fire OnToggled
  // and write the setting again.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), on_);
  // The item keeps a bare pointer to this object, which must therefore outlive the item's signals.
  g_signal_connect(item, "toggled", G_CALLBACK(OnToggledSignal), this);
  gtk_widget_show(item);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
}

void DesktopClipboard::OnToggled(GtkWidget* item) {
  SetOn(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
}

void DesktopClipboard::Copy(const std::string& utf8) {
  if (!on_) return;
  // Both selections are claimed, so Ctrl+V and a middle-click paste give the same text.
  for (GdkAtom selection : {GDK_SELECTION_CLIPBOARD, GDK_SELECTION_PRIMARY})
    gtk_clipboard_set_text(gtk_clipboard_get(selection), utf8.data(), static_cast<gint>(utf8.size()));
}

void DesktopClipboard::LineShown(std::string_view utf8) {
  Copy(std::string(utf8));
  if (next_) next_->LineShown(utf8);
}

void DesktopClipboard::ChoicesShown(const std::vector<std::string>& items_utf8) {
  std::string joined;
  // Joined into one text because each copy replaces the one before: "Yes" and "No" become two
  // lines. The next receiver still gets the separate items.
  for (size_t i = 0; i < items_utf8.size(); ++i) joined += (i ? "\n" : "") + items_utf8[i];
  Copy(joined);
  if (next_) next_->ChoicesShown(items_utf8);
}

void DesktopClipboard::PageBreak() {
  // The clipboard is left alone, so the last line stays available for pasting.
  if (next_) next_->PageBreak();
}

}  // namespace velq
