/*
 * Keeps the script's lists of archives and picture libraries and serves picture loads from them.
 * cmd_spi and cmd_arc append "first|second" entries, and lookups walk a list in order and stop at
 * the first match. A library name has to get a slot before its entry is used, but the name plays
 * no part in how an archive or picture is read. FetchFromArchive leaves a copy in the temporary
 * directory; ReadFetchedFile and DeleteExtract recognise such a copy by its path alone.
 */
#include "graphics/plugins.h"

#include <algorithm>

#include "core/commands.h"
#include "core/engine.h"
#include "core/fatal.h"
#include "core/readers.h"
#include "platform/files.h"
#include "platform/plugins.h"

namespace velq {
namespace {

constexpr size_t kPluginSlots = 256;
constexpr size_t kRegistrationLimit = 50;

// spi and arc: one more lower-cased entry, the 51st being the error.
bool TryRegister(Engine& e, std::vector<std::string>& list, ReadFailure* failure) {
  // The limit is tested before the argument is read, so a refused registration leaves both the
  // list and the script position untouched.
  if (list.size() >= kRegistrationLimit) {
    failure->title = Sjis(kErrorTitle);
    failure->message = Sjis("SPI設定が多すぎます。");
    return false;
  }
  ReadBuffer read;
  if (!TryReadString(e, read, failure)) return false;
  std::string entry(read.view());
  for (char& c : entry) c = FoldAscii(c);
  list.push_back(std::move(entry));
  return true;
}

void Register(Engine& e, std::vector<std::string>& list) {
  ReadFailure failure;
  if (!TryRegister(e, list, &failure)) ReadFailed(e, failure);
}

// Splits "first|second" at the first bar; without one, all is the first.
std::pair<std::string_view, std::string_view> SplitEntry(std::string_view entry) {
  const size_t bar = entry.find('|');
  if (bar == std::string_view::npos) return {entry, {}};
  return {entry.substr(0, bar), entry.substr(bar + 1)};
}

// The name as the archives are searched for it: every "/" a "\".
std::string MemberPath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

void cmd_spi(Engine& e) {
  Register(e, e.graphics.image_plugins);
}

void cmd_arc(Engine& e) {
  Register(e, e.graphics.archives);
}

bool TryRegisterArchive(Engine& e, ReadFailure* failure) {
  return TryRegister(e, e.graphics.archives, failure);
}

std::optional<size_t> LoadPlugin(Engine& e, std::string_view library) {
  std::vector<std::string>& slots = e.graphics.plugin_slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == library) return i;
  // Names already present were found above, so a full table still serves them and turns away only
  // new ones.
  if (slots.size() >= kPluginSlots) return std::nullopt;
  slots.emplace_back(library);
  return slots.size() - 1;
}

bool FetchFromArchive(Engine& e, std::string* name) {
  const std::string member = MemberPath(*name);
  // The whole member path is used for the search, but only its last part names the copy:
  // "bg/room/a.png" is looked up as "bg\room\a.png", and "a.png" is what goes through
  // SafeFileName.
  const size_t last = member.find_last_of("\\/");
  const std::string plain = SafeFileName(last == std::string::npos ? member : member.substr(last + 1));
  for (const std::string& entry : e.graphics.archives) {
    const auto [archive_name, library] = SplitEntry(entry);
    if (!LoadPlugin(e, library)) continue;
    const std::optional<std::string> archive_path = ResolvePath(archive_name);
    if (!archive_path || e.shell.temp_dir.empty()) continue;
    const std::string destination = e.shell.temp_dir + plain;
    // Any other result, whether the member is absent or could not be unpacked, moves on to the
    // next archive.
    if (ExtractArchiveMember(*archive_path, member, destination) != ArchiveResult::kExtracted) continue;
    *name = destination;
    return true;
  }
  return false;
}

bool ArchivesHold(Engine& e, std::string_view name) {
  const std::string member = MemberPath(name);
  for (const std::string& entry : e.graphics.archives) {
    const auto [archive_name, library] = SplitEntry(entry);
    if (!LoadPlugin(e, library)) continue;
    const std::optional<std::string> archive_path = ResolvePath(archive_name);
    // No temporary directory is asked for here, because nothing is written.
    if (archive_path && ArchiveFileHasMember(*archive_path, member)) return true;
  }
  return false;
}

bool IsArchiveExtract(const Engine& e, std::string_view path) {
  const std::string& temp = e.shell.temp_dir;
  // The copy must lie directly in the directory. If that is "/tmp/v/", then "/tmp/v/a.png" passes,
  // while "/tmp/v/" itself and "/tmp/v/sub/a.png" do not. The prefix test relies on temp_dir
  // ending in its separator, as does the joining in FetchFromArchive.
  return !temp.empty() && path.size() > temp.size() && path.starts_with(temp) &&
         path.find('/', temp.size()) == std::string_view::npos;
}

std::optional<std::vector<uint8_t>> ReadFetchedFile(const Engine& e, std::string_view file, size_t limit) {
  if (IsArchiveExtract(e, file)) return ReadBoundedFile(std::string(file), limit);
  return ReadWholeFile(file, limit);
}

void DeleteExtract(const Engine& e, std::string_view path) {
  if (IsArchiveExtract(e, path)) DeleteFile(path.substr(e.shell.temp_dir.size()), e.shell.temp_dir);
}

std::optional<std::string> FindImagePlugin(const Engine& e, std::string_view extension) {
  for (const std::string& entry : e.graphics.image_plugins) {
    const auto [library, entry_extension] = SplitEntry(entry);
    // Case is not folded here: entries were lower-cased when registered, so the caller must pass a
    // lower-case extension. An entry without a bar has an empty extension and matches only an
    // empty one.
    if (entry_extension == extension) return std::string(library);
  }
  return std::nullopt;
}

void DecodeWithPlugin(Engine& e, Surface& surface, std::span<const uint8_t> bytes, std::string_view library,
                      size_t memory_bytes) {
  // Released before anything can fail, so each early return below, and an exception from the
  // decoder, leaves the surface without an image.
  surface.Release();
  if (!LoadPlugin(e, library)) return;
  std::optional<DecodedPicture> picture = DecodePicture(bytes, memory_bytes);
  if (!picture) return;
  // The decoders lay rows out as pictures are kept; anything else is no
  // picture at all.
  const size_t stride = (static_cast<size_t>(picture->bits_per_pixel) * picture->width + 31) / 32 * 4;
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits make 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes rather than 9.
  if (picture->pixels.size() != stride * static_cast<size_t>(picture->height)) return;
  // An 8-bit picture gets 256 entries even when the file supplies fewer, so every pixel value has
  // one; other depths get an empty palette.
  std::vector<PaletteEntry> palette(picture->bits_per_pixel == 8 ? 256 : 0);
  for (size_t i = 0; i < palette.size() && i < picture->palette.size(); ++i) {
    const uint32_t rgb = picture->palette[i];
    // The lowest byte becomes the first field: 0x112233 gives 0x33, 0x22, 0x11 and then 0.
    palette[i] =
        PaletteEntry{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16), 0};
  }
  // The decoded rows become the picture's own: no second copy is made.
  auto store = std::make_shared<PixelStore>();
  store->bytes = std::move(picture->pixels);
  surface.AdoptDecoded(std::move(store), picture->width, picture->height, picture->bits_per_pixel, std::move(palette));
}

}  // namespace velq
