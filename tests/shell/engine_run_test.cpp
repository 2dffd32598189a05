// The engine run in-process: configuration, one engine start, the reset,
// and restarts after definereset.
#include <filesystem>
#include <functional>

#include "core/fatal.h"
#include "core/script_image.h"
#include "platform/encoding.h"
#include "shell/engine_start.h"
#include "shell/window.h"
#include "shell_fixture.h"
#include "support/test_game.h"

namespace velq {
namespace {

namespace fs = std::filesystem;
using test::ShellFixture;
using test::TempGame;

// Changes into a game folder for the lifetime of the object.
class InGame {
 public:
  // Runs after both members are built, so the folder exists and is already the current one when
  // the script is written.
  explicit InGame(const std::string& script) { game_.WriteScript("0.txt", script); }
  TempGame& game() { return game_; }

 private:
  // Must stay declared before in_game_: the folder has to exist before it is entered, and members
  // are destroyed in reverse, so the directory change ends before the folder object goes.
  TempGame game_;
  test::ScopedChdir in_game_{game_.dir()};
};

TEST(ReadConfig, OnlyTheFirstNineBytesOfALineCount) {
  struct Case {
    // Null means that no config.txt is written at all, unlike an empty file.
    const char* config;
    int32_t expected;
  } cases[] = {
      {"cdfadeoff\n", 1},
      {"cdfadeoff=1\r\n", 1},
      {"# x\ncdfadeoffnow", 1},
      {"CDFADEOFF\n", 0},
      {" cdfadeoff\n", 0},
      {"cdfadeof\n", 0},
      {nullptr, 0},
      // Lines are read 255 bytes at a time: a longer line goes on as a new one.
      {"255x cdfadeoff", 1},
      {"254x cdfadeoff", 0},
      {"256x cdfadeoff", 0},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the one without a file cannot find the config.txt of the case
    // before it.
    InGame in("");
    std::string config = c.config ? c.config : "";
    // Expands the shorthand: "255x cdfadeoff" becomes 255 letters x followed directly by the word,
    // since substr(5) drops "255x ". With 255 the next chunk begins with the word; with 254 its
    // first letter falls into the earlier chunk, and with 256 an x stands before it.
    if (config.find("x ") != std::string::npos) config = std::string(std::stoul(config), 'x') + config.substr(5);
    if (c.config) in.game().WriteBytes("config.txt", config);
    ShellFixture f;
    ReadConfig(f.e());
    EXPECT_EQ(f.shell().cd_fade_off, c.expected) << (c.config ? c.config : "(no file)");
  }
}

TEST(StartEngine, SetsTheDefaultsRunsTheDefineBlockAndShowsTheWindow) {
  InGame in("*define\ncaption \"t\"\nmov %2, 4\ngame\n*start\nend\n");
  ShellFixture f("", {"Mono"});
  Engine& e = f.e();
  // Moves the headless clock on, so that the random seed and the final time checked below have a
  // known value other than zero.
  e.platform.SleepMs(1234);
  // Left over from an earlier start.
  e.shell.text_speed_setting = 2;
  // From here to the call, each field gets a value other than the default checked afterwards. A
  // default that StartEngine failed to set would show up as the leftover.
  e.shell.wave_enabled = 0;
  e.shell.left_click = e.shell.right_click = 1;
  e.text.reset_requested = e.text.game_loaded = e.text.system_menu_active = 1;
  e.text.erase_on_picture_change = 0;
  e.persist.save_slot_count = 20;
  e.core.vars.lower[7] = 3;
  e.core.vars.upper[7] = 9;
  e.sound.cd_track = 4;
  e.sound.cd_fade_time_ms = 0;  // stopped at once, so the clock stays put
  e.sound.click_voice[1] = "x.wav";
  e.text.speed_table = {1, 2, 3};
  e.text.window_effect = 9;
  // Called directly and not through EngineRun, so the engine can be examined as the start leaves
  // it, before the script after *start runs.
  StartEngine(e);
  EXPECT_EQ(e.shell.text_speed_setting, 1);
  EXPECT_EQ(e.shell.wave_enabled, 1);
  // Adding flags lets one check cover several: the sum is zero only if each of them was lowered.
  EXPECT_EQ(e.shell.left_click + e.shell.right_click, 0);
  EXPECT_EQ(e.text.reset_requested + e.text.game_loaded + e.text.system_menu_active, 0);
  EXPECT_EQ(e.text.erase_on_picture_change, 1);
  EXPECT_EQ(e.persist.save_slot_count, 9);
  EXPECT_EQ(e.core.vars.lower[7], -1);
  EXPECT_EQ(e.core.vars.upper[7], -1);
  EXPECT_EQ(e.sound.cd_track, -1);
  EXPECT_EQ(e.sound.cd_fade_time_ms, 1000);
  EXPECT_EQ(e.sound.click_voice[1], "");
  EXPECT_EQ(e.text.speed_table, (std::array<int32_t, 3>{40, 10, 0}));
  EXPECT_EQ(e.text.window_effect, 1);
  EXPECT_EQ(e.text.selected_face, Sjis("ＭＳ ゴシック"));  // `game` copies the default face
  // Packs three facts into one number: 640 * 10000 + 480 * 10 + 24 / 24 = 6404801, so a surface of
  // another size or depth does not match.
  for (const Surface* s :
       {&e.graphics.display, &e.graphics.screen, &e.graphics.background, &e.graphics.work, &e.text.text_layer})
    EXPECT_EQ(s->width * 10000 + s->height * 10 + s->bits_per_pixel / 24, 6404801);
  EXPECT_EQ(e.text.glyph_buffer.width * 1000 + e.text.glyph_buffer.height, 128128);
  EXPECT_EQ(e.core.random_seed, 1234u);  // seeded from the clock at this start
  EXPECT_EQ(e.core.vars.num[2], 4);      // the define block ran
  EXPECT_EQ(e.core.define_done, 1);
  EXPECT_TRUE(f.platform().Shown());
  EXPECT_EQ(f.platform().Title(), "t");
  EXPECT_TRUE(f.platform().MenuChecked(kMenuFontDefault));
  // One item for the default face and one for the single family given to the fixture.
  EXPECT_EQ(f.platform().Menu().entries[2].items.size(), 2u);
  f.platform().WaitMessage(1'000'000);  // timer 1 runs: its first tick 100 ms on
  // 1334 plus the four default lookback arrows looked for, 1 ms each.
  EXPECT_EQ(f.platform().NowMs(), 1338u);
}

TEST(StartEngine, AnErrorInTheDefineBlockEndsBeforeTheWindowIsShown) {
  InGame in("*define\nbogus\ngame\n*start\nend\n");
  ShellFixture f;
  // The unknown command in the define block comes back as an exit reason, so the test needs no
  // handler for an exception.
  EXPECT_EQ(EngineRun(f.e()), ExitReason::kFatal);
  EXPECT_FALSE(f.platform().Shown());
  EXPECT_NE(f.Transcript().find("0 exit: fatal\n"), std::string::npos);
}

TEST(Reset, PutsThePlayBackToItsBeginning) {
  InGame in("*define\ngame\n*start\nend\n");
  ShellFixture f;
  Engine& e = f.e();
  // A full start comes first, so that Reset works on an engine whose define block has run and
  // whose surfaces exist.
  StartEngine(e);
  // Moves the script position away from *start; otherwise the last check could pass without Reset
  // touching it.
  e.core.script.pos = 0;
  e.sound.cd_fade_time_ms = 700;
  e.sound.loop_cd = e.sound.loop_mp3 = 1;
  e.sound.mp3_name = "a.mp3";
  e.sound.wave_name = "b.wav";
  e.text.text_mode_on = 0;
  e.text.window.window_image_name = "win.bmp";
  e.text.window.columns = 10;
  e.text.window.window_color = 0x123456;
  e.text.window.bold = 0;
  e.text.cursor = TextCursor{5, 3};
  e.text.text_window_shown = 1;
  e.text.color_red = 1;
  e.text.selected_face = "chosen";
  e.shell.skip_to_choice = 1;
  e.text.autoclick_on = 1;
  e.text.reset_requested = 1;
  e.core.trap_label = "trap";
  e.core.vars.num[199] = 5;
  // Together with the line above this marks the border: Reset clears number variables up to 199,
  // while 200 and above keep their values.
  e.core.vars.num[200] = 6;
  e.core.vars.str[0] = "s";
  e.core.gosub.depth = 3;
  e.graphics.pictures.background_name = "bg.bmp";
  e.graphics.pictures.sprites[255] = SpriteInfo{"sp.bmp", 10, 20, 1};
  e.graphics.pictures.nega = 1;
  e.graphics.dirty = PixelRect{1, 2, 4, 5};
  // Light grey, so the black pixel expected in the window afterwards can only come from Reset.
  e.graphics.display.Fill(kScreenRect, 200, 200, 200);
  e.text.coverage_mask[100] = 9;
  Reset(e);
  EXPECT_EQ(e.sound.cd_fade_time_ms, 700);  // restored after the immediate stop
  EXPECT_EQ(e.sound.loop_cd + e.sound.loop_mp3, 0);
  EXPECT_EQ(e.sound.mp3_name + e.sound.wave_name, "");
  EXPECT_EQ(e.text.text_mode_on, 1);
  EXPECT_EQ(e.text.window.window_image_name, "");
  EXPECT_EQ(e.text.window.columns, 23);
  EXPECT_EQ(e.text.window.window_color, 0x999999);
  EXPECT_EQ(e.text.window.bold, 1);
  EXPECT_EQ(e.text.cursor.column + e.text.cursor.row, 0);
  EXPECT_EQ(e.text.text_window_shown, 0);
  EXPECT_EQ(e.text.color_red, 255);
  // The current face is taken from the selected one, so the player's font outlives a reset while
  // the window settings return to their defaults.
  EXPECT_EQ(e.text.current_face, "chosen");
  EXPECT_EQ(e.shell.skip_to_choice + e.text.autoclick_on + e.text.reset_requested, 0);
  EXPECT_EQ(e.core.trap_label, "");
  EXPECT_EQ(e.core.vars.num[199], 0);
  EXPECT_EQ(e.core.vars.num[200], 6);
  EXPECT_EQ(e.core.vars.str[0], "");
  EXPECT_EQ(e.core.gosub.depth, 0);
  EXPECT_EQ(e.graphics.pictures.background_name, "black");
  EXPECT_EQ(e.graphics.pictures.sprites[255].name, "");
  EXPECT_EQ(e.graphics.pictures.sprites[255].x, 0);
  EXPECT_EQ(e.graphics.pictures.nega, 0);
  EXPECT_TRUE(e.graphics.dirty.Empty());
  EXPECT_EQ(e.text.coverage_mask[100], 0);
  EXPECT_EQ(f.platform().Picture().PixelAt(10, 10)[0], 0);  // black at once in the window
  // Built from data() as a C string, so it ends at the first NUL. Both arms of the conditional
  // yield a new string, and the const reference keeps that temporary alive to the end of the test.
  const std::string& script = e.core.script.text.empty() ? std::string() : std::string(e.core.script.text.data());
  EXPECT_EQ(script.substr(e.core.script.pos, 3), "end");  // continues after *start
}

// Ends the run at the n-th showing of the window.
class StopAtShow : public HeadlessPlatform {
 public:
  // The transcript is only borrowed: the test that opened it also reads and closes it.
  StopAtShow(GlyphRenderer& fonts, FILE* transcript, int stop_at)
      : HeadlessPlatform(Options(transcript), {}, fonts), stop_at_(stop_at) {}
  // The order matters. The base class shows the window first, the callback then gets the number of
  // earlier showings (0 the first time), and only after that may the count end the run. The last
  // showing is therefore recorded too.
  void ShowMainWindow() override {
    HeadlessPlatform::ShowMainWindow();
    font_items = Menu().entries.at(2).items.size();
    if (on_show) on_show(shows);
    // The exception leaves the engine from inside the platform call, and EngineRun turns it into
    // the kUntil the tests expect. Without it a script that ends in definereset would start over
    // forever.
    if (++shows == stop_at_) throw EngineExit{ExitReason::kUntil};
  }
  int shows = 0;
  // Overwritten at each showing, so after a run it holds the count of the last start. at(2) throws
  // if the menu bar has fewer than three entries.
  size_t font_items = 0;
  // May stay empty; ShowMainWindow tests it before calling.
  std::function<void(int)> on_show;

 private:
  // Static because its result goes to the base class constructor, which runs before this object's
  // own members exist.
  static HeadlessOptions Options(FILE* transcript) {
    HeadlessOptions o;
    o.transcript = transcript;
    return o;
  }
  int stop_at_;
};

TEST(DefineReset, StartsTheEngineAgainFromTheDefineBlock) {
  InGame in("*define\ncaption \"start\"\nnumalias n, 1\nmov %300, 5\ngame\n*start\nmov %3, 1\ndefinereset\n");
  test::ListedFonts fonts;
  fonts.families = {"Mono A", "Mono B"};
  FILE* transcript = std::tmpfile();
  in.game().WriteBytes("config.txt", "cdfadeoff\n");
  StopAtShow platform(fonts, transcript, 3);
  auto e = std::make_unique<Engine>(platform);
  std::vector<int32_t> fade_off_at_show;
  // Set only once the engine exists, because the callback reaches it through the captured pointer.
  platform.on_show = [&](int shows) {
    fade_off_at_show.push_back(e->shell.cd_fade_off);
    // Clearing the flag at the first showing tells the two possibilities apart: a second reading
    // of config.txt would give 1, 1, 1 and not 1, 0, 0.
    if (shows == 0) e->shell.cd_fade_off = 0;  // a re-read would set it again
  };
  EXPECT_EQ(EngineRun(*e), ExitReason::kUntil);
  EXPECT_EQ(fade_off_at_show, (std::vector<int32_t>{1, 0, 0}));  // read once per process
  EXPECT_EQ(platform.shows, 3);
  // The default face plus the two listed families; a list that grew with each start would be
  // longer by the third.
  EXPECT_EQ(platform.font_items, 3u);            // listed once however often the engine starts
  EXPECT_TRUE(platform.Menu().entries.empty());  // destroyed at the end
  // The same stream was written until now, and C requires a flush or a repositioning before it may
  // be read.
  std::fflush(transcript);
  std::rewind(transcript);
  // Reads at most 4096 bytes; titles further on in a longer transcript would not be counted.
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), transcript));
  std::fclose(transcript);
  size_t titles = 0;
  // Each search starts one past the last hit, so the caption is counted once for each run of the
  // define block.
  for (size_t at = text.find("title: start"); at != std::string::npos; at = text.find("title: start", at + 1)) ++titles;
  EXPECT_EQ(titles, 3u);
}

// The player's menu choices before a definereset: the new start puts the
// text speed and the WAVE switch back to their defaults, and the marks say so.
TEST(DefineReset, TheMenuMarksShowTheSettingsTheStartLeaves) {
  InGame in("*define\ngame\n*start\ndefinereset\n");
  test::ListedFonts fonts;
  FILE* transcript = std::tmpfile();
  StopAtShow platform(fonts, transcript, 2);
  auto e = std::make_unique<Engine>(platform);
  std::vector<std::vector<bool>> marks;
  platform.on_show = [&](int shows) {
    // Recorded before the menu commands below, so the first entry shows the untouched defaults and
    // the second what the restart made of the changed settings.
    marks.push_back({platform.MenuChecked(kMenuSpeedSlow), platform.MenuChecked(kMenuSpeedNormal),
                     platform.MenuChecked(kMenuSpeedFast), platform.MenuChecked(kMenuWaveOn),
                     platform.MenuChecked(kMenuWaveOff)});
    if (shows == 0) {
      MenuCommand(*e, kMenuSpeedFast);
      MenuCommand(*e, kMenuWaveOff);
    }
  };
  EXPECT_EQ(EngineRun(*e), ExitReason::kUntil);
  // In the order recorded above: slow, normal, fast, WAVE on, WAVE off. Normal speed and WAVE on
  // are the marked ones.
  const std::vector<bool> defaults = {false, true, false, true, false};
  EXPECT_EQ(marks, (std::vector<std::vector<bool>>{defaults, defaults}));
  EXPECT_EQ(e->shell.text_speed_setting, 1);
  std::fclose(transcript);
}

// Records the order of the end's steps that reach the platform.
class EndRecorder : public HeadlessPlatform {
 public:
  EndRecorder(GlyphRenderer& fonts, FILE* transcript) : HeadlessPlatform(Options(transcript), {}, fonts) {}
  void SetMenuBar(const MenuBar& menu) override {
    HeadlessPlatform::SetMenuBar(menu);
    // An empty bar is how the end of the menu reaches the platform; bars with entries are passed
    // on without a record.
    if (menu.entries.empty()) steps.push_back("menu destroyed");
  }
  // Looks at the folder at the moment of the call, which shows whether its removal comes before or
  // after the display is restored.
  bool SetFullScreen(bool on) override {
    steps.push_back(std::string("display restored, temp dir ") + (fs::exists(temp_dir) ? "there" : "gone"));
    return HeadlessPlatform::SetFullScreen(on);
  }
  std::vector<std::string> steps;
  // Must name the same folder as the engine's own temp_dir, or the recorded state says nothing
  // about the removal.
  std::string temp_dir;

 private:
  static HeadlessOptions Options(FILE* transcript) {
    HeadlessOptions o;
    o.transcript = transcript;
    return o;
  }
};

TEST(EngineRun, TheEndStopsSoundAndRemovesTheTemporaryFolderLast) {
  InGame in("*define\ngame\n*start\nend\n");
  test::ListedFonts fonts;
  FILE* transcript = std::tmpfile();
  EndRecorder platform(fonts, transcript);
  auto e = std::make_unique<Engine>(platform);
  const fs::path temp = in.game().dir() / "tmp" / "temp" / "Velq";
  fs::create_directories(temp);
  // Sets both sides at once, with the trailing slash on the path.
  platform.temp_dir = e->shell.temp_dir = temp.string() + "/";
  EXPECT_EQ(EngineRun(*e), ExitReason::kEnd);
  // Comparing the whole list also rules out repeated steps. "there" in the second one, with the
  // folder gone after the run, places the removal after the display is restored.
  EXPECT_EQ(platform.steps, (std::vector<std::string>{"menu destroyed", "display restored, temp dir there"}));
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(temp.parent_path()));  // "temp/" is never removed
  EXPECT_EQ(e->sound.cd_fade_time_ms, 0);       // every sound stopped at once
  std::fclose(transcript);
}

}  // namespace
}  // namespace velq
