// The main menu: its layout, the font popup and every command's rules.
#include "platform/encoding.h"
#include "shell_fixture.h"

namespace velq {
namespace {

using test::ShellFixture;

// Flattens the bar, in menu order, so a test can compare the whole menu at once. An entry without
// items is a command itself and gives "label id"; a popup gives "entry>item id" for each item,
// with " *" after a checked one. Shift-JIS labels are converted to match the UTF-8 literals of the
// tests.
std::vector<std::string> Describe(const Platform::MenuBar& bar) {
  std::vector<std::string> lines;
  for (const auto& entry : bar.entries) {
    if (entry.items.empty()) {
      lines.push_back(Utf8FromSjis(entry.label) + " " + std::to_string(entry.command_id));
      continue;
    }
    for (const auto& item : entry.items)
      lines.push_back(Utf8FromSjis(entry.label) + ">" + Utf8FromSjis(item.label) + " " + std::to_string(item.id) +
                      (item.checked ? " *" : ""));
  }
  return lines;
}

// The ids are spelled as numbers, the form in which input scripts name commands, so changing a
// constant fails here. They do not follow the menu order: 40005 comes last and 40007 after 40008.
// With no families installed, the font popup holds just its default item.
TEST(MainMenu, LabelsIdentifiersOrderAndInitialChecks) {
  ShellFixture f;
  EXPECT_EQ(Describe(f.platform().Menu()), (std::vector<std::string>{
                                               "終了 40001",
                                               "画面>フルスクリーン 40002",
                                               "画面>ウィンドウ 40003 *",
                                               "フォント>デフォルト 40004 *",
                                               "選択肢まで進む 40006",
                                               "表示形式>デフォルト 40008 *",
                                               "表示形式>一ページごと 40007",
                                               "文字速度>低速 40014",
                                               "文字速度>普通 40015 *",
                                               "文字速度>高速 40016",
                                               "ＷＡＶＥ>オン 40017 *",
                                               "ＷＡＶＥ>オフ 40018",
                                               "バージョン情報 40005",
                                           }));
}

// An item's id is the family's index in the enumeration, not its row in the popup. The '@' family
// at 1 and the empty name at 3 are left out but keep their numbers, so the three listed rows have
// the ids 0, 2 and 4.
TEST(MainMenu, FontPopupListsFamiliesByTheirCountBeforeDefault) {
  ShellFixture f("", {"Mono A", "@Vertical", "Mono B", "", "Mono C"});
  std::vector<std::string> fonts;
  for (const std::string& line : Describe(f.platform().Menu()))
    if (line.rfind("フォント>", 0) == 0) fonts.push_back(line);
  EXPECT_EQ(fonts, (std::vector<std::string>{"フォント>Mono A 0", "フォント>Mono B 2", "フォント>Mono C 4",
                                             "フォント>デフォルト 40004 *"}));
  // The count includes the two skipped families; the slot of a skipped one holds an empty name.
  EXPECT_EQ(f.shell().font_enum_count, 5);
  EXPECT_EQ(f.shell().font_table[2], "Mono B");
  EXPECT_EQ(f.shell().font_table[1], "");
}

TEST(MainMenu, FontsCountedBeyondTheTableAreLeftOut) {
  std::vector<std::string> families;
  for (int i = 0; i < 300; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'F');
    families.push_back(name);
  }
  ShellFixture f("", families);
  EXPECT_EQ(f.shell().font_enum_count, 300);
  EXPECT_EQ(f.platform().Menu().entries[2].items.size(), 257u);  // 256 fonts and "デフォルト"
  EXPECT_EQ(f.shell().font_table[255], "F255");
  // 299 is below the family count but past the last table slot, 255, so the count alone is no
  // valid bound for a font command.
  f.Menu(299);  // no such item: nothing happens
  f.Menu(255);
  EXPECT_EQ(f.e().text.selected_face, "F255");
}

// The font items form a radio group with the default item, so an accepted choice must also clear
// the check it replaces.
TEST(MainMenu, ChoosingAFontMovesTheCheckAndTheSelectedFace) {
  ShellFixture f("", {"Mono A", "@Vertical", "Mono B"});
  f.Menu(2);
  EXPECT_EQ(f.e().text.selected_face, "Mono B");
  EXPECT_TRUE(f.platform().MenuChecked(2));
  EXPECT_FALSE(f.platform().MenuChecked(kMenuFontDefault));
  f.Menu(1);  // the '@' family's slot lists nothing
  EXPECT_EQ(f.e().text.selected_face, "Mono B");
  f.Menu(0);
  EXPECT_TRUE(f.platform().MenuChecked(0));
  EXPECT_FALSE(f.platform().MenuChecked(2));
  f.Menu(kMenuFontDefault);
  EXPECT_EQ(f.e().text.selected_face, "default face");
  EXPECT_TRUE(f.platform().MenuChecked(kMenuFontDefault));
  EXPECT_FALSE(f.platform().MenuChecked(0));
  EXPECT_EQ(f.shell().checked_font_id, kMenuFontDefault);
}

TEST(MainMenu, RadioGroupsSetTheirSettings) {
  struct Case {
    uint32_t id;
    // A pointer to member lets each row name the ShellState field its command writes, so one loop
    // covers three different settings.
    int32_t ShellState::*field;
    int32_t value;
    std::vector<uint32_t> checked, unchecked;
  } cases[] = {
      {kMenuSpeedSlow, &ShellState::text_speed_setting, 0, {kMenuSpeedSlow}, {kMenuSpeedNormal, kMenuSpeedFast}},
      {kMenuSpeedFast, &ShellState::text_speed_setting, 2, {kMenuSpeedFast}, {kMenuSpeedSlow, kMenuSpeedNormal}},
      {kMenuWaveOff, &ShellState::wave_enabled, 0, {kMenuWaveOff}, {kMenuWaveOn}},
      {kMenuPageMode, &ShellState::page_mode, 1, {kMenuPageMode}, {kMenuDisplayDefault}},
  };
  for (const Case& c : cases) {
    // A new shell for each case keeps a check left by an earlier command from passing for this
    // one's.
    ShellFixture f;
    f.Menu(c.id);
    EXPECT_EQ(f.shell().*c.field, c.value) << c.id;
    for (uint32_t id : c.checked) EXPECT_TRUE(f.platform().MenuChecked(id)) << c.id << " " << id;
    for (uint32_t id : c.unchecked) EXPECT_FALSE(f.platform().MenuChecked(id)) << c.id << " " << id;
  }
  ShellFixture f;
  f.Menu(kMenuSkipToChoice);
  EXPECT_TRUE(f.shell().skip_to_choice);
  // Normal speed and wave on are checked from the start, so each is chosen after another item of
  // its group; otherwise a command that did nothing would pass.
  f.Menu(kMenuSpeedSlow);
  f.Menu(kMenuSpeedNormal);
  EXPECT_EQ(f.shell().text_speed_setting, 1);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuSpeedNormal));
  EXPECT_FALSE(f.platform().MenuChecked(kMenuSpeedSlow));
  f.Menu(kMenuWaveOff);
  f.Menu(kMenuWaveOn);
  EXPECT_EQ(f.shell().wave_enabled, 1);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuWaveOn));
}

TEST(MainMenu, OnePageAtATimeIsRefusedWhileAutoClickIsOn) {
  ShellFixture f;
  f.e().text.autoclick_on = 1;
  f.Menu(kMenuPageMode);
  // A refused command must leave both the field and the check as they were, or the menu would show
  // a mode that is not in force.
  EXPECT_EQ(f.shell().page_mode, 0);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuDisplayDefault));
  f.e().text.autoclick_on = 0;
  f.Menu(kMenuPageMode);
  f.Menu(kMenuDisplayDefault);
  EXPECT_EQ(f.shell().page_mode, 0);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuDisplayDefault));
  EXPECT_FALSE(f.platform().MenuChecked(kMenuPageMode));
}

TEST(MainMenu, VersionBoxJoinsTheTwoLines) {
  // Constructing the fixture just queues the command, so the lines set below are in place when
  // PumpAll serves it.
  ShellFixture f("0 menu 40005\n");
  f.e().core.version_line1 = "Line one";
  f.e().core.version_line2 = "Line two";
  f.PumpAll();
  // The transcript writes the line break between the two as a backslash and an n.
  EXPECT_NE(f.Transcript().find("box: バージョン情報: Line one\\nLine two\n"), std::string::npos) << f.Transcript();
}

TEST(FullScreen, MenuShowsInTheTopRowsOnly) {
  ShellFixture f("0 menu 40002\n");
  f.PumpAll();  // the switch posts a move to (0, 1), which brings the menu back
  EXPECT_TRUE(f.platform().FullScreen());
  EXPECT_EQ(f.shell().full_screen, 1);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuFullScreen));
  EXPECT_FALSE(f.platform().MenuChecked(kMenuWindow));
  // Row 1 is within the top 20 rows, so the posted move leaves the menu shown.
  EXPECT_TRUE(f.platform().MenuVisible());
  EXPECT_EQ(f.shell().menu_hidden, 0);
  // The limit lies between rows 19 and 20: row 20 hides the menu and row 19 shows it again.
  f.Send(MessageKind::kMouseMove, 100, 20);
  EXPECT_FALSE(f.platform().MenuVisible());
  EXPECT_EQ(f.shell().menu_hidden, 1);
  f.Send(MessageKind::kMouseMove, 100, 19);
  EXPECT_TRUE(f.platform().MenuVisible());
  f.Menu(kMenuFullScreen);  // already there: nothing changes
  EXPECT_TRUE(f.platform().MenuVisible());

  f.Menu(kMenuWindow);
  f.PumpAll();
  EXPECT_FALSE(f.platform().FullScreen());
  EXPECT_EQ(f.shell().full_screen, 0);
  EXPECT_TRUE(f.platform().MenuChecked(kMenuWindow));
  EXPECT_FALSE(f.platform().MenuChecked(kMenuFullScreen));
  f.Send(MessageKind::kMouseMove, 100, 300);  // in a window the menu always stays
  EXPECT_TRUE(f.platform().MenuVisible());
}

}  // namespace
}  // namespace velq
