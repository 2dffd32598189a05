/*
 * Keeps a copy of the menu bar's description and hands the page the whole bar again as JSON when
 * it changes, so the page never has to apply a partial update. Picks travel the other way: the
 * page calls velq_menu_command with the object's address, and Choose passes the identifier to the
 * callback given at construction.
 */
#include "platform/web/web_menu.h"

#include <emscripten.h>

#include <cstdio>

#include "platform/common/json_text.h"
#include "platform/encoding.h"

namespace velq {
namespace {

EM_JS(void, VelqMenuAttach, (void* self), {
  // The command is posted, then the engine's wait is woken to take it.
  if (Module.velqMenu)
    Module.velqMenu.attach(function(id) {
      Module._velq_menu_command(self, id);
      if (Module.velqPage) Module.velqPage.wake();
    });
});
EM_JS(void, VelqMenuShow, (const char* json_utf8), {
  if (Module.velqMenu) Module.velqMenu.show(JSON.parse(UTF8ToString(json_utf8)));
});
EM_JS(void, VelqMenuDetach, (), {
  if (Module.velqMenu) Module.velqMenu.attach(null);
});

// A JSON string of a Shift-JIS label.
std::string Quoted(std::string_view sjis) {
  return JsonString(Utf8FromSjis(sjis));
}

// The whole label must match, compared as UTF-8 after conversion; any other popup gets ordinary
// check marks.
bool IsExclusiveGroup(std::string_view sjis_label) {
  const std::string label = Utf8FromSjis(sjis_label);
  for (const char* name : {"文字速度", "画面", "フォント", "表示形式"})
    if (label == name) return true;
  return false;
}

}  // namespace

WebMenu::WebMenu(std::function<void(uint32_t)> command) : command_(std::move(command)) {
  VelqMenuAttach(this);
}

// The page's callback holds this object's raw address, so it must be detached before the object
// goes away.
WebMenu::~WebMenu() {
  VelqMenuDetach();
}

// An entry without items is written as a command: a visible bar holding only "A" with command 5
// gives {"visible":true,"entries":[{"label":"A","command":5}]}.
std::string WebMenu::Json() const {
  std::string json = std::string("{\"visible\":") + (visible_ ? "true" : "false") + ",\"entries\":[";
  bool first_entry = true;
  for (const WindowMenu::MenuBar::Popup& entry : menu_.entries) {
    if (!first_entry) json += ',';
    first_entry = false;
    json += "{\"label\":" + Quoted(entry.label);
    if (entry.items.empty()) {
      json += ",\"command\":" + std::to_string(entry.command_id) + "}";
      continue;
    }
    json += std::string(",\"radio\":") + (IsExclusiveGroup(entry.label) ? "true" : "false") + ",\"items\":[";
    bool first_item = true;
    for (const MenuItemSpec& item : entry.items) {
      if (!first_item) json += ',';
      first_item = false;
      json += "{\"id\":" + std::to_string(item.id) + ",\"label\":" + Quoted(item.label) +
              ",\"checked\":" + (item.checked ? "true" : "false") + "}";
    }
    json += "]}";
  }
  return json + "]}";
}

void WebMenu::Show() const {
  // The temporary string lives until the call returns, and the page has parsed it by then.
  VelqMenuShow(Json().c_str());
}

void WebMenu::Set(const WindowMenu::MenuBar& menu) {
  menu_ = menu;
  Show();
}

void WebMenu::SetChecked(uint32_t id, bool checked) {
  for (WindowMenu::MenuBar::Popup& entry : menu_.entries)
    for (MenuItemSpec& item : entry.items)
      if (item.id == id) {
        // An unchanged mark is not sent again; the search ends at the first item with this id.
        if (item.checked == checked) return;
        item.checked = checked;
        Show();
        return;
      }
}

void WebMenu::Insert(uint32_t before_id, const MenuItemSpec& item) {
  for (WindowMenu::MenuBar::Popup& entry : menu_.entries)
    for (auto it = entry.items.begin(); it != entry.items.end(); ++it)
      if (it->id == before_id) {
        // Inserting invalidates the iterators of both loops, so the method must return without
        // another step.
        entry.items.insert(it, item);
        Show();
        return;
      }
  for (const WindowMenu::MenuBar::Popup& entry : menu_.entries)
    if (entry.items.empty() && entry.command_id == before_id) return;  // a command on the bar holds no items
  std::fprintf(stderr, "velquorin: no menu item %u to insert before\n", before_id);
}

void WebMenu::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Show();
}

void WebMenu::DeleteEntry(int32_t position) {
  // Positions count popups and plain commands alike from 0; with three entries, 0 to 2 are
  // accepted.
  if (position < 0 || static_cast<size_t>(position) >= menu_.entries.size()) return;
  menu_.entries.erase(menu_.entries.begin() + position);
  Show();
}

}  // namespace velq

extern "C" EMSCRIPTEN_KEEPALIVE void velq_menu_command(void* self, uint32_t id) {
  static_cast<velq::WebMenu*>(self)->Choose(id);
}
