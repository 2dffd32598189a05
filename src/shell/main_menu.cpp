/*
 * Builds the menu bar from the current settings and keeps menu_bar_ids, a copy of its command ids,
 * one list per entry in bar order. InstallMainMenu fills both, RemoveMenuBarEntry shortens both,
 * and MenuOffers answers from the copy alone, so the two must change together.
 */
#include "shell/main_menu.h"

#include "core/engine.h"

namespace velq {
namespace {

using Popup = Platform::MenuBar::Popup;

// The empty item list is what marks a plain command: InstallMainMenu then records the entry's own
// id instead of its items' ids.
Popup Command(const char* utf8_label, uint32_t id) {
  return Popup{Sjis(utf8_label), id, {}};
}

MenuItemSpec Item(const char* utf8_label, uint32_t id, bool checked) {
  return MenuItemSpec{id, Sjis(utf8_label), checked};
}

}  // namespace

Platform::MenuBar BuildMainMenu(const Engine& e) {
  const ShellState& s = e.shell;
  Platform::MenuBar bar;
  bar.entries.push_back(Command("終了", kMenuQuit));
  bar.entries.push_back(Popup{Sjis("画面"),
                              0,
                              {Item("フルスクリーン", kMenuFullScreen, s.full_screen != 0),
                               Item("ウィンドウ", kMenuWindow, s.full_screen == 0)}});
  bar.entries.push_back(Popup{Sjis("フォント"), 0, {Item("デフォルト", kMenuFontDefault, true)}});
  bar.entries.push_back(Command("選択肢まで進む", kMenuSkipToChoice));
  bar.entries.push_back(Popup{Sjis("表示形式"),
                              0,
                              {Item("デフォルト", kMenuDisplayDefault, s.page_mode == 0),
                               Item("一ページごと", kMenuPageMode, s.page_mode != 0)}});
  bar.entries.push_back(Popup{Sjis("文字速度"),
                              0,
                              {Item("低速", kMenuSpeedSlow, s.text_speed_setting == 0),
                               Item("普通", kMenuSpeedNormal, s.text_speed_setting == 1),
                               Item("高速", kMenuSpeedFast, s.text_speed_setting == 2)}});
  bar.entries.push_back(
      Popup{Sjis("ＷＡＶＥ"),
            0,
            {Item("オン", kMenuWaveOn, s.wave_enabled != 0), Item("オフ", kMenuWaveOff, s.wave_enabled == 0)}});
  bar.entries.push_back(Command("バージョン情報", kMenuVersion));
  return bar;
}

void InstallMainMenu(Engine& e) {
  ShellState& s = e.shell;
  // A fresh bar each engine start, so a restart does not list the fonts twice.
  const Platform::MenuBar bar = BuildMainMenu(e);
  e.platform.SetMenuBar(bar);
  // Emptied first, since a restart installs a full bar again, including entries removed during the
  // last run.
  s.menu_bar_ids.clear();
  for (const Popup& entry : bar.entries) {
    std::vector<uint32_t>& ids = s.menu_bar_ids.emplace_back();
    if (entry.items.empty()) ids.push_back(entry.command_id);
    for (const MenuItemSpec& item : entry.items) ids.push_back(item.id);
  }
  s.checked_font_id = kMenuFontDefault;
  s.font_enum_count = 0;
  // An empty slot means no font to choose, so names from an earlier start must not remain.
  for (std::string& name : s.font_table) name.clear();
  for (const std::string& family : e.platform.Glyphs().FixedPitchFamilies()) {
    // Counted before the filter, so skipped families leave gaps: for "@A" then "B", slot 0 stays
    // empty and "B" gets id 1.
    const int index = s.font_enum_count++;
    if (family.empty() || family[0] == '@' || index >= kMaxFonts) continue;
    s.font_table[index] = family;
    // Each goes just before the default entry, which keeps the reported order and leaves the
    // default last. These ids are not added to menu_bar_ids.
    e.platform.InsertMenuItem(kMenuFontDefault, MenuItemSpec{static_cast<uint32_t>(index), family, false});
  }
}

void RemoveMenuBarEntry(Engine& e, int32_t position) {
  std::vector<std::vector<uint32_t>>& ids = e.shell.menu_bar_ids;
  // Later entries move down by one, as positions on the bar do: after removing 0, the old entry 1
  // is found at 0. A negative position is tested before the cast, which would make it huge.
  if (position >= 0 && static_cast<size_t>(position) < ids.size()) ids.erase(ids.begin() + position);
  e.platform.DeleteMenuBarEntry(position);
}

// Removing a popup withdraws all its ids at once: without the screen popup, both kMenuFullScreen
// and kMenuWindow give false.
bool MenuOffers(const Engine& e, uint32_t id) {
  for (const std::vector<uint32_t>& entry : e.shell.menu_bar_ids)
    for (const uint32_t item : entry)
      if (item == id) return true;
  return false;
}

void CheckMenuPair(Engine& e, uint32_t on, uint32_t off) {
  e.platform.SetMenuChecked(off, false);
  e.platform.SetMenuChecked(on, true);
}

}  // namespace velq
