// Save slots: writing the page snapshot to "save%d.dat" and loading a slot
// back into the running game. A load reads and checks the whole file and
// every picture it names before the game changes at all, so a damaged or
// hostile file leaves the game exactly as it was.
#include <algorithm>
#include <memory>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "persist/save_layout.h"
#include "sound/sound.h"
#include "text/text.h"

namespace velq {
namespace {

// The pictures a save file names, loaded before anything is replaced.
struct StagedPictures {
  std::array<Surface, 2> cursors;
  Surface window_image;
  bool has_window_image = false;
  Surface background;
  bool background_is_image = false;
  std::array<Surface, 3> standing;
  std::vector<Surface> sprites = std::vector<Surface>(kSpriteCount);
};

void ShowLoadError(Engine& e, const std::string& title, const std::string& message) {
  e.platform.MessageBoxOk(title, message);
}

bool IsColourWord(const std::string& name) {
  return name == "black" || name == "white" || (!name.empty() && name[0] == '#');
}

bool Stage(Engine& e, Surface& surface, const std::string& name) {
  std::string title, message;
  if (TryLoadTaggedImage(e, surface, name, &title, &message)) return true;
  ShowLoadError(e, title, message);
  return false;
}

// A missing cursor picture becomes a blank one, as at the start of a play.
bool StageCursors(Engine& e, const SavedGame& g, StagedPictures& staged) {
  static const char* const kDefaults[] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
  const bool defaults = g.cursor_names[0].empty();
  const int32_t tolerate = e.graphics.tolerate_missing_images;
  e.graphics.tolerate_missing_images = 1;
  bool ok = true;
  for (size_t k = 0; k < 2 && ok; ++k)
    ok = Stage(e, staged.cursors[k], defaults ? std::string(kDefaults[k]) : g.cursor_names[k]);
  e.graphics.tolerate_missing_images = tolerate;
  return ok;
}

bool StagePictures(Engine& e, const SavedGame& g, StagedPictures& staged) {
  if (!StageCursors(e, g, staged)) return false;
  staged.has_window_image = !g.window_image_name.empty() && g.window_color == -1;
  if (staged.has_window_image && !Stage(e, staged.window_image, g.window_image_name)) return false;
  staged.background_is_image = !IsColourWord(g.background);
  if (staged.background_is_image && !Stage(e, staged.background, g.background)) return false;
  for (size_t i = 0; i < 3; ++i)
    if (!g.standing_names[i].empty() && !Stage(e, staged.standing[i], g.standing_names[i])) return false;
  for (size_t i = 0; i < kSavedSprites; ++i)
    if (!g.sprites[i].name.empty() && !Stage(e, staged.sprites[i], g.sprites[i].name)) return false;
  return true;
}

// Everything that plays stops at once, whatever the CD fade time.
void StopSoundForLoad(Engine& e) {
  const int32_t fade_ms = e.sound.cd_fade_time_ms;
  e.sound.cd_fade_time_ms = 0;
  StopEverySound(e);
  e.sound.cd_fade_time_ms = fade_ms;
}

void RestoreText(Engine& e, const SavedGame& g) {
  TextState& t = e.text;
  TextWindow& w = t.window;
  w.bold = g.bold;
  w.shadow = g.shadow;
  t.history.bytes = g.history;
  t.history.page_count = g.history_pages;
  t.right_click_enabled = g.right_click_enabled;
  t.color_red = static_cast<uint8_t>(g.red);
  t.color_blue = static_cast<uint8_t>(g.blue);
  t.color_green = static_cast<uint8_t>(g.green);
  for (size_t k = 0; k < 2; ++k) {
    WaitCursor& c = t.wait_cursors[k];
    c.file_name = g.cursor_names[k];
    c.relative = g.cursor_relative[k];
    c.dx = g.cursor_x[k];
    c.dy = g.cursor_y[k];
  }
  t.window_effect = g.window_effect;
  t.window_effect_ms = g.window_effect_ms;
  t.window_effect_mask = g.window_effect_mask;
  w.text_x = g.text_x, w.text_y = g.text_y, w.columns = g.columns, w.rows = g.rows;
  w.char_width = g.char_width, w.char_height = g.char_height, w.pitch_x = g.pitch_x, w.pitch_y = g.pitch_y;
  w.window_color = g.window_color, w.speed_ms = g.speed_ms;
  w.left = g.left, w.top = g.top, w.right = g.right, w.bottom = g.bottom;
  w.window_image_name = g.window_image_name;
  t.erase_on_picture_change = g.erase_on_picture_change;
  t.text_mode_on = g.text_mode_on;
}

void RestorePictureFields(Engine& e, const SavedGame& g) {
  PictureState& p = e.graphics.pictures;
  p.background_name = g.background;
  for (size_t i = 0; i < 3; ++i) p.standing[i] = StandingPicture{g.standing_names[i], g.standing_x[i], g.standing_y[i]};
  for (size_t i = 0; i < kSavedSprites; ++i) {
    const SavedSprite& s = g.sprites[i];
    p.sprites[i] = SpriteInfo{s.name, s.x, s.y, s.visible};
  }
  p.monochrome = g.mono_on;
  p.mono_red = g.mono_red, p.mono_green = g.mono_green, p.mono_blue = g.mono_blue;
  p.nega = g.nega;
}

void RestoreCoreAndSound(Engine& e, const SavedGame& g) {
  CoreState& c = e.core;
  for (size_t i = 0; i < kSavedVariables; ++i) {
    c.vars.num[i] = g.numbers[i];
    c.vars.str[i] = g.strings[i];
  }
  c.script.pos = static_cast<uint32_t>(g.position);
  c.gosub.depth = g.gosub_depth;
  for (int32_t i = 0; i < g.gosub_depth; ++i)
    c.gosub.slots[static_cast<size_t>(i)] = static_cast<uint32_t>(g.gosub[static_cast<size_t>(i)]);
  SoundState& s = e.sound;
  s.midi_name = g.midi_name;
  s.wave_name = g.wave_name;
  s.cd_track = g.cd_track;
  s.loop_midi = g.loop_midi, s.loop_wave = g.loop_wave, s.loop_cd = g.loop_cd, s.loop_mp3 = g.loop_mp3;
  s.mp3_name = g.mp3_name;
}

// The empty page of a freshly loaded game: no text, no wait cursor, the
// window off the screen until the first text shows it.
void ClearPageForLoad(Engine& e) {
  TextState& t = e.text;
  EnsureTextSurfaces(e);
  t.text_layer.Fill(kScreenRect, 0, 0, 0);
  t.wait_kind = WaitKind::kNone;
  std::fill(t.coverage_mask.begin(), t.coverage_mask.end(), uint8_t{0});
  t.text_window_shown = 0;
  t.text_in_composition = 0;
}

void RebuildBackground(Engine& e, StagedPictures& staged) {
  Surface& bg = e.graphics.background;
  const std::string& name = e.graphics.pictures.background_name;
  if (staged.background_is_image) {
    bg = std::move(staged.background);
    bg.mode = TransparencyMode::kCopy;
    bg.current_cell = 0;
    // Shown as bg showed it, so the page looks as it did when it was saved.
    CentreBackground(e);
    LogTaggedImageName(e, name);
    return;
  }
  bg.Create(kScreenWidth, kScreenHeight, 24);
  uint32_t rgb = name == "white" ? 0xFFFFFF : 0;
  if (name[0] == '#') ParseColorDigits(std::string_view(name).substr(1), &rgb);
  bg.Fill(kScreenRect, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

void InstallPictures(Engine& e, const SavedGame& g, StagedPictures& staged) {
  GraphicsState& gr = e.graphics;
  for (size_t i = 0; i < 3; ++i) {
    gr.standing_surfaces[i] = std::move(staged.standing[i]);
    if (!g.standing_names[i].empty()) LogTaggedImageName(e, g.standing_names[i]);
  }
  for (size_t i = 0; i < kSavedSprites; ++i) {
    gr.sprite_surfaces[i] = std::move(staged.sprites[i]);
    if (!g.sprites[i].name.empty()) LogTaggedImageName(e, g.sprites[i].name);
  }
}

// Puts a checked save file into the running game, in the order a load
// has always done it.
void ApplySavedGame(Engine& e, const SavedGame& g, StagedPictures& staged) {
  StopSoundForLoad(e);
  RestoreText(e, g);
  RestorePictureFields(e, g);
  RestoreCoreAndSound(e, g);
  for (size_t k = 0; k < 2; ++k) e.text.wait_cursors[k].image = std::move(staged.cursors[k]);
  e.text.system_menu_active = 0;
  e.text.cursor = TextCursor{};
  if (staged.has_window_image) {
    e.text.window.window_image = std::move(staged.window_image);
    LogTaggedImageName(e, g.window_image_name);
  }
  ClearPageForLoad(e);
  RebuildBackground(e, staged);
  InstallPictures(e, g, staged);
  e.text.text_window_shown = 0;
  e.text.text_in_composition = 0;
  RestartSavedSound(e);
  ComposeScreen(e);
  RunEffect(e, 1, 0, "", nullptr);
}

const std::string& WriteFolder(Engine& e) {
  PersistState& p = e.persist;
  if (!p.write_folder_chosen) {
    p.write_folder = ChooseWriteFolder();
    p.write_folder_chosen = true;
  }
  return p.write_folder;
}

}  // namespace

std::string SaveSlotFileName(int32_t slot) {
  return "save" + std::to_string(slot) + ".dat";
}

void ChooseGameWriteFolder(Engine& e) {
  WriteFolder(e);
}

bool SaveGame(Engine& e, int32_t slot) {
  PersistState& p = e.persist;
  const std::string name = SaveSlotFileName(slot);
  const std::vector<uint8_t> bytes(p.snapshot.begin(), p.snapshot.begin() + static_cast<ptrdiff_t>(p.snapshot_size));
  if (!WriteFileAtomically(WritePathFor(WriteFolder(e), name), bytes)) {
    e.platform.MessageBoxOk(Sjis("セーブエラー"), FormatMessage(Sjis("ファイル%sに書き込めません。"), name));
    return false;
  }
  e.platform.Trace("save", std::to_string(slot));
  return true;
}

bool LoadGame(Engine& e, int32_t slot) {
  const std::string name = SaveSlotFileName(slot);
  const std::optional<std::vector<uint8_t>> bytes = ReadRegularFile(ReadPathFor(WriteFolder(e), name), kSaveFileLimit);
  if (!bytes) {
    ShowLoadError(e, Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sを開けません。"), name));
    return false;
  }
  std::string problem;
  const auto script_length = static_cast<uint32_t>(e.core.script.text.empty() ? 0 : e.core.script.text.size() - 1);
  const std::optional<SavedGame> saved = ParseSaveFile(*bytes, script_length, &problem);
  if (!saved) {
    ShowLoadError(e, Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sの形式が正しくありません。"), name));
    return false;
  }
  auto staged = std::make_unique<StagedPictures>();
  if (!StagePictures(e, *saved, *staged)) return false;
  ApplySavedGame(e, *saved, *staged);
  e.platform.Trace("load", std::to_string(slot));
  return true;
}

void cmd_savenumber(Engine& e) {
  e.persist.save_slot_count = ReadNumber(e);
}

}  // namespace velq
