// Pictures that the engine does not read itself: files packed into
// registered archives and formats decoded by image plug-ins.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace velq {

struct Engine;
struct ReadFailure;

// The plug-in slot of `library`: the slot already holding that name, else
// the next free one (a name registered by both spi and arc shares one).
// Nothing when all 256 slots hold other names. A slot stands for the
// built-in providers; nothing is loaded from the game folder.
std::optional<size_t> LoadPlugin(Engine& e, std::string_view library);

// Looks for `name` ("/" read as "\") in the registered archives in order;
// on success `*name` becomes the full path of the member's copy in the
// private temporary directory, under its plain file name only, which the
// caller deletes. An archive that cannot be read, or whose member is too
// large, is passed over. Returns false, `*name` unchanged, when none holds it.
bool FetchFromArchive(Engine& e, std::string* name);

// arc as the script checker's first walk runs it, in the non-throwing form
// of the readers (core/readers.h): false with the error in `*failure`.
bool TryRegisterArchive(Engine& e, ReadFailure* failure);

// Whether a registered archive holds `name`, searched as FetchFromArchive
// searches, without unpacking anything (the script checker's question).
bool ArchivesHold(Engine& e, std::string_view name);

// Whether `path` names a copy FetchFromArchive made: a path inside the
// private temporary directory, which the game folder's lookup never
// reaches.
bool IsArchiveExtract(const Engine& e, std::string_view path);

// Reads a file a loader was handed: an archive extract by its path, any
// other name looked up in the game folder. Nothing when it cannot be read
// or holds more than `limit` bytes.
std::optional<std::vector<uint8_t>> ReadFetchedFile(const Engine& e, std::string_view file, size_t limit);

// Deletes an archive extract (a path FetchFromArchive gave); nothing for
// any other name.
void DeleteExtract(const Engine& e, std::string_view path);

// The library registered for exactly `extension` (lower case), the first
// registration winning; nothing when none is.
std::optional<std::string> FindImagePlugin(const Engine& e, std::string_view extension);

// Decodes the bytes of a picture file into `surface` with the built-in
// picture providers (PNG, JPEG, GIF, chosen by content) once `library` has
// a plug-in slot; leaves the surface without an image when there is none,
// or the file is not a picture they read, is damaged or too large. A
// picture whose pixels need more than `memory_bytes`, or memory running
// out, leaves by std::bad_alloc, the surface without an image.
void DecodeWithPlugin(Engine& e, Surface& surface, std::span<const uint8_t> bytes, std::string_view library,
                      size_t memory_bytes);

}  // namespace velq
