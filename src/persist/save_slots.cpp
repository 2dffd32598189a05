// Save slots: writing the page snapshot to "save%d.dat" and loading a slot
// back into the running game. A load reads and checks the whole file and
// every picture it names before the game changes at all, so a damaged or
// hostile file leaves the game exactly as it was.
#include <algorithm>
#include <memory>  // std::bad_alloc
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "persist/persist_files.h"
#include "persist/save_layout.h"
#include "persist/state_fields.h"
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
  const bool defaults = g.cursor_names[0].empty();
  const int32_t tolerate = e.graphics.tolerate_missing_images;
  e.graphics.tolerate_missing_images = 1;
  bool ok = true;
  for (size_t k = 0; k < 2 && ok; ++k)
    ok = Stage(e, staged.cursors[k], defaults ? std::string(kDefaultWaitCursorTags[k]) : g.cursor_names[k]);
  e.graphics.tolerate_missing_images = tolerate;
  return ok;
}

// The mask wipe and the mask fade load their mask each time the window is
// shown or hidden. Loaded once here only to be sure it is there: a load
// must not be accepted only for the first text to end the game.
bool CheckWindowEffectMask(Engine& e, const SavedGame& g) {
  if (g.window_effect != 15 && g.window_effect != 18) return true;
  Surface mask;
  return Stage(e, mask, g.window_effect_mask);
}

bool StagePictures(Engine& e, const SavedGame& g, StagedPictures& staged) {
  if (!StageCursors(e, g, staged)) return false;
  if (!CheckWindowEffectMask(e, g)) return false;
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

// The empty page of a freshly loaded game: no text, no wait cursor, the
// window off the screen until the first text shows it.
void ClearPageForLoad(Engine& e) {
  TextState& t = e.text;
  EnsureTextSurfaces(e);
  t.text_layer.Fill(t.text_layer.Bounds(), 0, 0, 0);
  t.wait_kind = WaitKind::kNone;
  std::fill(t.coverage_mask.begin(), t.coverage_mask.end(), uint8_t{0});
  t.text_window_shown = false;
  t.text_in_composition = false;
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
  bg.Fill(bg.Bounds(), static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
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
  // Everything that plays stops at once, whatever the CD fade time.
  StopEverySoundNow(e);
  PairStateFields(e, g, [](auto& engine_field, const auto& saved) { AssignField(engine_field, saved); });
  for (size_t k = 0; k < 2; ++k) e.text.wait_cursors[k].image = std::move(staged.cursors[k]);
  e.text.system_menu_active = false;
  e.text.cursor = TextCursor{};
  if (staged.has_window_image) {
    e.text.window.window_image = std::move(staged.window_image);
    LogTaggedImageName(e, g.window_image_name);
  }
  ClearPageForLoad(e);
  RebuildBackground(e, staged);
  InstallPictures(e, g, staged);
  e.text.text_window_shown = false;
  e.text.text_in_composition = false;
  RestartSavedSound(e);
  ComposeScreen(e);
  RunEffect(e, 1, 0, "", nullptr);
}

const std::string& WriteFolder(Engine& e) {
  PersistState& p = e.persist;
  if (!p.write_folder_chosen) {
    p.write_folder = ChooseWriteFolder();
    p.write_folder_chosen = true;
    // Before this run writes anything: what a killed run's save left.
    RemoveLeftTemporaries(p.write_folder, IsKeptFileTemporary);
  }
  return p.write_folder;
}

// Reads and checks the slot's file. One larger than any save, or not in
// the layout, is not one of ours; one too large for this machine to hold
// cannot be opened. Either shows the load error and gives nothing.
std::optional<SavedGame> ReadSaveFile(Engine& e, const std::string& name, std::vector<uint8_t>* bytes) {
  const char* message = "ファイル%sの形式が正しくありません。";
  try {
    FileError why = FileError::kNotFound;
    std::optional<std::vector<uint8_t>> read = ReadGameFile(WriteFolder(e), name, kSaveFileLimit, &why);
    if (!read && why != FileError::kTooLarge) message = "ファイル%sを開けません。";
    const auto script_length = static_cast<uint32_t>(e.core.script.text.empty() ? 0 : e.core.script.text.size() - 1);
    std::string problem;
    std::optional<SavedGame> saved;
    if (read) saved = ParseSaveFile(*read, script_length, &problem);
    if (saved) {
      *bytes = std::move(*read);
      return saved;
    }
  } catch (const std::bad_alloc&) {
    message = "ファイル%sを開けません。";
  }
  ShowLoadError(e, Sjis("ロードエラー"), FormatMessage(Sjis(message), name));
  return std::nullopt;
}

}  // namespace

std::string SaveSlotFileName(int32_t slot) {
  return "save" + std::to_string(slot) + ".dat";
}

std::optional<LocalFileTime> SaveSlotTime(Engine& e, int32_t slot) {
  return GameFileTime(WriteFolder(e), SaveSlotFileName(slot));
}

void ChooseGameWriteFolder(Engine& e) {
  WriteFolder(e);
}

bool SaveGame(Engine& e, int32_t slot) {
  CommitSnapshot(e);
  PersistState& p = e.persist;
  const std::string name = SaveSlotFileName(slot);
  const std::vector<uint8_t> bytes(p.snapshot.begin(), p.snapshot.begin() + static_cast<ptrdiff_t>(p.snapshot_size));
  if (!WriteGameFile(WriteFolder(e), name, bytes)) {
    e.platform.MessageBoxOk(Sjis("セーブエラー"), FormatMessage(Sjis("ファイル%sに書き込めません。"), name));
    return false;
  }
  e.platform.Trace("save", std::to_string(slot));
  return true;
}

bool LoadGame(Engine& e, int32_t slot) {
  std::vector<uint8_t> bytes;
  const std::optional<SavedGame> saved = ReadSaveFile(e, SaveSlotFileName(slot), &bytes);
  if (!saved) return false;
  auto staged = std::make_unique<StagedPictures>();
  if (!StagePictures(e, *saved, *staged)) return false;
  ApplySavedGame(e, *saved, *staged);
  // Until the game moves on, the page start is the one just loaded.
  PersistState& p = e.persist;
  p.snapshot_pending = false;
  p.snapshot_size = bytes.size();
  p.snapshot = std::move(bytes);
  p.snapshot.resize(std::max(p.snapshot.size(), kSnapshotCapacity));
  e.platform.Trace("load", std::to_string(slot));
  return true;
}

std::optional<SavedGame> PageStartState(Engine& e) {
  CommitSnapshot(e);
  const PersistState& p = e.persist;
  if (p.snapshot_size == 0) return std::nullopt;
  const std::vector<uint8_t> bytes(p.snapshot.begin(), p.snapshot.begin() + static_cast<ptrdiff_t>(p.snapshot_size));
  const auto script_length = static_cast<uint32_t>(e.core.script.text.empty() ? 0 : e.core.script.text.size() - 1);
  std::string problem;
  return ParseSaveFile(bytes, script_length, &problem);
}

bool RestorePageState(Engine& e, const SavedGame& g) {
  auto staged = std::make_unique<StagedPictures>();
  if (!StagePictures(e, g, *staged)) return false;
  ApplySavedGame(e, g, *staged);
  PersistState& p = e.persist;
  p.snapshot_pending = false;
  p.captured = g;
  p.snapshot_size = 0;
  WriteSavedGame(p.captured, p.snapshot, &p.snapshot_size);
  return true;
}

void cmd_savenumber(Engine& e) {
  e.persist.save_slot_count = ReadNumber(e);
}

}  // namespace velq
