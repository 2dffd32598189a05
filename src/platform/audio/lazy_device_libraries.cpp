/*
 * Opens SDL and mpg123 at run time and fills a table of function pointers for each, kept here and
 * handed out by address.
 */
#include "platform/audio/lazy_device_libraries.h"

#include <optional>

#include "platform/audio/library_set.h"

namespace velq {
namespace {

std::optional<LibSdl> LoadSdl() {
  Libraries libs({"libSDL2-2.0.so.0"}, "the game plays silently and game controllers are not read");
  if (!libs.Complete()) return std::nullopt;
  LibSdl loaded;
  // Looks up each listed function; the second check then keeps a table with null entries from
  // being returned.
  VELQ_SDL_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

std::optional<LibMpg123> LoadMpg123() {
  Libraries libs({"libmpg123.so.0"}, "MP3 does not play");
  if (!libs.Complete()) return std::nullopt;
  LibMpg123 loaded;
  VELQ_MPG123_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

}  // namespace

const LibMpg123* LoadLibMpg123() {
  // A failed load is kept too: later calls return null without trying again.
  static const std::optional<LibMpg123> mpg123 = LoadMpg123();
  return mpg123 ? &*mpg123 : nullptr;
}

const LibSdl* LoadLibSdl() {
  static const std::optional<LibSdl> sdl = LoadSdl();
  return sdl ? &*sdl : nullptr;
}

}  // namespace velq
