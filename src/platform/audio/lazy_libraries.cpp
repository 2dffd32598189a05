/*
 * Fills a table of function pointers by opening its libraries and looking up the names in the
 * header's list, then hands out one shared table, or null.
 */
#include "platform/audio/lazy_libraries.h"

#include <optional>

#include "platform/audio/library_set.h"

namespace velq {
namespace {

std::optional<LibAv> LoadAv() {
  Libraries libs({Soname("avutil", LIBAVUTIL_VERSION_MAJOR), Soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                  Soname("avcodec", LIBAVCODEC_VERSION_MAJOR), Soname("avformat", LIBAVFORMAT_VERSION_MAJOR)},
                 "CD tracks and packed sounds do not play");
  if (!libs.Complete()) return std::nullopt;
  LibAv loaded;
  // Expands to one libs.Find per name, so the locals must be called libs and loaded; a single miss
  // leaves Complete false for good.
  VELQ_LIBAV_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  loaded.av_log_set_level(AV_LOG_QUIET);
  return loaded;
}

std::optional<LibFluid> LoadFluid() {
  // The library version of FluidSynth 2.2 and later.
  Libraries libs({"libfluidsynth.so.3"}, "MIDI does not play");
  if (!libs.Complete()) return std::nullopt;
  LibFluid loaded;
  VELQ_FLUID_FUNCTIONS(VELQ_LAZY_FIND)
  if (!libs.Complete()) return std::nullopt;
  return loaded;
}

}  // namespace

const LibAv* LoadLibAv() {
  static const std::optional<LibAv> av = LoadAv();
  return av ? &*av : nullptr;
}

const LibFluid* LoadLibFluid() {
  // A failed load is kept too, so later calls return null without trying again.
  static const std::optional<LibFluid> fluid = LoadFluid();
  return fluid ? &*fluid : nullptr;
}

}  // namespace velq
