// What the engine start and the play reset put back of the text state:
// every field they restore ends as a freshly made TextState has it, and the
// fields that outlive them keep their values.
#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "support/reset_fields.h"
#include "text_fixture.h"

namespace velq::test {
namespace {

// Each entry names a field, sets it to the given value and later compares it with a fresh
// TextState. The value therefore has to differ from the fresh default: speed_table[0] gets 7 where
// a fresh state holds 40. With an equal value the entry would pass even if the reset left the
// field alone.
#define FIELD(path, value) VELQ_RESET_FIELD(TextState, path, value)

// Set back by both resets.
std::vector<ResetField<TextState>> BothResets() {
  // These four entries are appended to both restore lists. A field that only one of the resets
  // puts back belongs in that reset's own list instead.
  return {
      FIELD(reset_requested, true),
      FIELD(game_loaded, true),
      FIELD(system_menu_active, true),
      FIELD(erase_on_picture_change, 0),
  };
}

std::vector<ResetField<TextState>> StartRestores() {
  std::vector<ResetField<TextState>> fields = {
      FIELD(speed_table[0], 7),
      FIELD(speed_table[2], 9),
      FIELD(click_chars, "x"),
      FIELD(click_lines, 2),
      FIELD(window_effect, 5),
      FIELD(window_effect_ms, 300),
      FIELD(window_effect_mask, "mask.bmp"),
      FIELD(default_face, "other face"),
      FIELD(right_click_mode, -1),
      FIELD(select_highlight_color, 0x123456u),
      FIELD(select_normal_color, 0x123456u),
      FIELD(menu.char_width, 10),
      FIELD(menu.char_height, 10),
      FIELD(menu.pitch_x, 10),
      FIELD(menu.pitch_y, 10),
      FIELD(menu.bold, 1),
      FIELD(menu.shadow, 1),
      FIELD(menu.tint, 0x123456u),
      FIELD(menu.highlight_color, 0x123456u),
      FIELD(menu.normal_color, 0x123456u),
      FIELD(menu.empty_slot_color, 0x123456u),
      FIELD(menu.first_item_drawn, 1),
      FIELD(lookback.red, 1),
      FIELD(lookback.green, 1),
      FIELD(lookback.blue, 1),
      FIELD(lookback.buttons_loaded, true),
      FIELD(save_names.save_caption, "s"),
      FIELD(save_names.load_caption, "l"),
      FIELD(save_names.slot_word, "w"),
  };
  // Written out by hand because the comparison looks only at the number of entries: the setter
  // leaves two, and the field counts as restored once the size equals a fresh state's.
  fields.push_back(
      {"script_menu",
       [](TextState& t) {
         t.script_menu.assign(2, ScriptMenuEntry{"x", 3});
       },
       [](const TextState& a, const TextState& b) { return a.script_menu.size() == b.script_menu.size(); }});
  // The temporary vector lives until the loop ends, and push_back copies each entry out of it.
  for (auto& f : BothResets()) fields.push_back(f);
  return fields;
}

// The play's own state, which an engine start leaves to the play reset.
std::vector<ResetField<TextState>> StartKeeps() {
  // All of these but selected_face stand in PlayRestores too; selected_face is in PlayKeeps, so
  // the player's font has to survive both resets.
  return {
      FIELD(window.columns, 10),      FIELD(color_red, 1),          FIELD(text_mode_on, 0),
      FIELD(selected_face, "chosen"), FIELD(history.page_count, 3), FIELD(autoclick_on, true),
  };
}

std::vector<ResetField<TextState>> PlayRestores() {
  std::vector<ResetField<TextState>> fields = {
      FIELD(window.text_x, 1),
      FIELD(window.text_y, 1),
      FIELD(window.columns, 1),
      FIELD(window.rows, 1),
      FIELD(window.char_width, 1),
      FIELD(window.char_height, 1),
      FIELD(window.pitch_x, 1),
      FIELD(window.pitch_y, 1),
      FIELD(window.speed_ms, 1),
      FIELD(window.bold, 0),
      FIELD(window.shadow, 0),
      FIELD(window.window_color, -1),
      FIELD(window.window_image_name, "win.bmp"),
      FIELD(window.left, 1),
      FIELD(window.top, 1),
      FIELD(window.right, 1),
      FIELD(window.bottom, 1),
      FIELD(cursor.column, 4),
      FIELD(cursor.row, 5),
      FIELD(color_red, 1),
      FIELD(color_green, 1),
      FIELD(color_blue, 1),
      FIELD(text_mode_on, 0),
      FIELD(text_window_shown, true),
      FIELD(history.bytes, "ab"),
      FIELD(history.page_count, 3),
      FIELD(wait_kind, WaitKind::kPage),
      FIELD(right_click_enabled, 0),
      FIELD(autoclick_on, true),
      FIELD(autoclick_ms, 500),
  };
  // Both wait cursors get the same three checks, with the index in the name so that a failure
  // tells which cursor it was.
  for (size_t k = 0; k < 2; ++k) {
    const std::string at = "wait_cursors[" + std::to_string(k) + "]";
    // The lambdas run after this loop has ended, so k is captured by value; a reference would
    // dangle.
    fields.push_back({at + ".file_name", [k](TextState& t) { t.wait_cursors[k].file_name = "c.bmp"; },
                      [k](const TextState& a, const TextState& b) {
                        return a.wait_cursors[k].file_name == b.wait_cursors[k].file_name;
                      }});
    fields.push_back({at + ".relative", [k](TextState& t) { t.wait_cursors[k].relative = 0; },
                      [k](const TextState& a, const TextState& b) {
                        return a.wait_cursors[k].relative == b.wait_cursors[k].relative;
                      }});
    // One entry covers both offsets: the setter makes each 3, and the comparison fails if either
    // differs from the fresh state.
    fields.push_back({at + ".dx, dy", [k](TextState& t) { t.wait_cursors[k].dx = t.wait_cursors[k].dy = 3; },
                      [k](const TextState& a, const TextState& b) {
                        return a.wait_cursors[k].dx == b.wait_cursors[k].dx &&
                               a.wait_cursors[k].dy == b.wait_cursors[k].dy;
                      }});
  }
  for (auto& f : BothResets()) fields.push_back(f);
  return fields;
}

// The define block's settings, the font the player chose and what the
// window image last loaded (a loaded game may still draw it).
std::vector<ResetField<TextState>> PlayKeeps() {
  // Several of these, such as click_chars, menu.tint and lookback.red, are also in StartRestores:
  // the engine start undoes them, a play reset must not.
  return {
      FIELD(speed_table[1], 3),
      FIELD(click_chars, "x"),
      FIELD(window_effect, 5),
      FIELD(default_face, "other face"),
      FIELD(selected_face, "chosen"),
      FIELD(right_click_mode, -1),
      FIELD(menu.tint, 0x123456u),
      FIELD(lookback.red, 1),
      FIELD(save_names.slot_word, "w"),
      FIELD(wait_cursor_x, 40),
      FIELD(choices[0].label, "a"),
      {"window.window_image", [](TextState& t) { t.window.window_image.Create(4, 4, 24); },
       [](const TextState& a, const TextState& b) {
         // The width alone stands for the picture: Create makes it 4, and it has to be kept.
         return a.window.window_image.width == b.window.window_image.width;
       }},
  };
}

TEST(TextDefaults, TheEngineStartPutsBackWhatAFreshStateHolds) {
  TextFixture f;
  Engine& e = f.engine();
  // The reset is handed over as a callable because the fields must be changed before it runs.
  ExpectResetRestores<TextState>(
      e.text, [&] { ResetTextAtEngineStart(e); }, StartRestores(), StartKeeps(), "the engine start");
}

TEST(TextDefaults, ThePlayResetPutsBackWhatAFreshStateHolds) {
  TextFixture f;
  Engine& e = f.engine();
  ExpectResetRestores<TextState>(
      e.text, [&] { ResetTextForPlay(e); }, PlayRestores(), PlayKeeps(), "the play reset");
  // "chosen" comes from the selected_face entry in PlayKeeps, so this check depends on that entry.
  // The fixture had set current_face to the default face.
  EXPECT_EQ(e.text.current_face, "chosen");  // the selected face becomes current
  // The default cursors are loaded afresh; with no file, as a blank picture.
  for (const WaitCursor& c : e.text.wait_cursors) EXPECT_EQ(c.image.width, 1);
}

// The two tests above only compare with a fresh TextState, so a changed default would pass them
// unnoticed. The literal values here pin the defaults themselves.
TEST(TextDefaults, AFreshStateHoldsTheDefaultsTheGameSees) {
  const TextState t{};
  // The state holds its strings in Shift-JIS, so the UTF-8 literals are converted before
  // comparing.
  EXPECT_EQ(t.default_face, Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(t.save_names.save_caption, Sjis("＜セーブ＞"));
  EXPECT_EQ(t.save_names.load_caption, Sjis("＜ロード＞"));
  EXPECT_EQ(t.save_names.slot_word, Sjis("しおり"));
  EXPECT_EQ(t.speed_table, (std::array<int32_t, 3>{40, 10, 0}));
  EXPECT_EQ(t.window.columns, 23);
  EXPECT_EQ(t.wait_cursors[1].relative, 1);
}

}  // namespace
}  // namespace velq::test
