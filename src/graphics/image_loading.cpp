// Loading a picture named by the script, with its tag, into a Surface.
#include <new>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "graphics/bmp_reader.h"
#include "graphics/graphics.h"
#include "graphics/image_tag.h"
#include "graphics/plugins.h"
#include "persist/persist.h"
#include "platform/files.h"

namespace velq {
namespace {

// LoadImage runs this before anything else, so a Surface used again does not keep the cell count,
// timing or alpha of the picture it held before.
void ResetLoadFields(Surface& s) {
  s.Release();
  s.animation_step = 1;
  s.animation_timestamp_ms = 0;
  s.alpha = -1;
  s.mode = TransparencyMode::kCopy;
  s.current_cell = 0;
  s.cell_count = 1;
  s.cell_time_ms = 0;
  s.animation_mode = AnimationMode::kLoop;
  s.cell_time_list.clear();
}

// Only fields whose flag is set are written. A tag that names no mode therefore leaves the
// transmode default that LoadImage has just put in place.
void ApplyTag(Engine& e, const ImageTag& tag, Surface& s) {
  if (tag.has_mode) s.mode = tag.mode;
  if (tag.has_key_color) s.key_red = tag.key_red, s.key_green = tag.key_green, s.key_blue = tag.key_blue;
  if (tag.has_key_index) s.key_index = tag.key_index;
  if (tag.stamped) s.animation_timestamp_ms = e.platform.NowMs();
  if (tag.animated) {
    s.cell_count = tag.cell_count;
    s.cell_time_ms = tag.cell_time_ms;
    s.cell_time_list = tag.cell_time_list;
    s.animation_mode = static_cast<AnimationMode>(tag.animation_mode);
  }
}

// The text after the first '.', lower-cased; empty without one.
std::string ExtensionOf(std::string_view file) {
  // The first dot counts, not the last: "ROOM.BMP" gives "bmp", but "room.v2.bmp" gives "v2.bmp",
  // which is looked up among the registered plugins instead of going to the BMP reader.
  const size_t dot = file.find('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(file.substr(dot + 1));
  for (char& c : ext) c = FoldAscii(c);
  return ext;
}

// Deletes an archive extract however the load ends.
struct TemporaryCopy {
  const Engine& e;
  std::string path;
  ~TemporaryCopy() {
    if (!path.empty()) DeleteExtract(e, path);
  }
};

// Why a picture could not be loaded, in the words of the load error.
struct LoadFailure {
  std::string title, message;
};

LoadFailure CannotOpen(std::string_view file) {
  return {Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sを開けません。"), file)};
}

// `extension_of` is the name whose extension chooses the decoder: the file
// itself, or for an archive extract the part after the temporary
// directory, whose own path may hold a "." on this system. A picture held
// already from the same bytes through the same decoder is shared, not
// decoded again; a new one gets what room the budget of held pictures
// leaves, and more fails as memory running out (std::bad_alloc).
std::optional<LoadFailure> Decode(Engine& e, Surface& surface, const std::string& file, std::string_view extension_of) {
  const std::string ext = ExtensionOf(extension_of);
  const bool bmp = ext == "bmp";
  std::optional<std::string> library;
  if (!bmp) {
    library = FindImagePlugin(e, ext);
    if (!library) return CannotOpen(file);
    surface.Release();
    if (!LoadPlugin(e, *library)) return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadFetchedFile(e, file, kPictureFileLimit);
  if (!bytes) return bmp ? std::optional(CannotOpen(file)) : std::nullopt;
  // The BMP reader and each plug-in slot are decoders of their own.
  const std::string decoder = bmp ? std::string("bmp") : "spi|" + *library;
  PictureCache& cache = e.graphics.picture_cache;
  surface.Release();
  if (cache.Take(decoder, *bytes, surface)) return std::nullopt;
  if (bmp) {
    if (!ReadBmp(*bytes, surface, cache.Room()))
      return LoadFailure{Sjis("ロードエラー"), FormatMessage(Sjis("ファイル%sの形式が正しくありません。"), file)};
  } else {
    DecodeWithPlugin(e, surface, *bytes, *library, cache.Room());
  }
  if (surface.HasImage()) cache.Remember(decoder, *bytes, surface);
  return std::nullopt;
}

// Finds and decodes the file of a load whose tag has been read.
std::optional<LoadFailure> FindAndDecode(Engine& e, Surface& surface, std::string& file) {
  TemporaryCopy extract{e, {}};
  if (!FileExists(file)) {
    if (FetchFromArchive(e, &file)) {
      extract.path = file;
    } else if (e.graphics.tolerate_missing_images) {
      surface.Create(1, 1, 24);
      return std::nullopt;
    } else {
      return CannotOpen(file);
    }
  }
  std::string_view extension_of = file;
  if (IsArchiveExtract(e, extension_of)) extension_of.remove_prefix(e.shell.temp_dir.size());
  if (auto failure = Decode(e, surface, file, extension_of)) return failure;
  if (!surface.HasImage()) return LoadFailure{Sjis(kErrorTitle), Sjis("ロード失敗!")};
  return std::nullopt;
}

// The whole load; `log` records the name in the file log first.
std::optional<LoadFailure> LoadImage(Engine& e, Surface& surface, std::string_view name, bool log) {
  // A load costs real time without waiting; see Platform::CountWork.
  e.platform.CountWork(1);
  ResetLoadFields(surface);
  surface.mode = e.graphics.transparency_default;
  ImageTag tag;
  size_t file_start = 0;
  switch (ParseImageTag(name, &tag, &file_start)) {
    case TagParse::kOk:
      break;
    case TagParse::kTagError:
      return LoadFailure{Sjis("タグエラー"), Sjis("タグの指定がおかしいです。")};
    case TagParse::kColorError:
      return LoadFailure{Sjis(kSyntaxErrorTitle), Sjis(kColorErrorMessage)};
  }
  ApplyTag(e, tag, surface);
  std::string file(name.substr(file_start));
  if (log) LogImageName(e, file);
  // A picture memory cannot hold, however large a game makes it, is one
  // that cannot be opened: the run never ends on it unasked.
  const std::string asked = file;
  try {
    return FindAndDecode(e, surface, file);
  } catch (const std::bad_alloc&) {
    surface.Release();
    return CannotOpen(asked);
  }
}

}  // namespace

void LoadTaggedImage(Engine& e, Surface& surface, std::string_view name) {
  if (auto failure = LoadImage(e, surface, name, true)) FatalError(e, failure->title, failure->message);
}

// Leaves the file log alone and writes `title` and `message` only on failure.
bool TryLoadTaggedImage(Engine& e, Surface& surface, std::string_view name, std::string* title, std::string* message) {
  auto failure = LoadImage(e, surface, name, false);
  if (!failure) return true;
  *title = std::move(failure->title);
  *message = std::move(failure->message);
  return false;
}

// Records a name without loading it. A name with a malformed tag is not logged, just as LoadImage
// stops at the tag before it reaches the log.
void LogTaggedImageName(Engine& e, std::string_view name) {
  ImageTag tag;
  size_t file_start = 0;
  if (ParseImageTag(name, &tag, &file_start) == TagParse::kOk) LogImageName(e, name.substr(file_start));
}

}  // namespace velq
