// libav (libavformat, libavcodec, libswresample, libavutil) and FluidSynth,
// loaded the first time a track, a packed sound or a MIDI piece needs
// them. Linked into the program they would bring well over a hundred more
// libraries into every start (tens of milliseconds and tens of MiB
// resident), also for games that never play such a sound. SDL and mpg123,
// which only the desktop has, are in lazy_device_libraries.h.
#pragma once

extern "C" {
#include <fluidsynth.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace velq {

#define VELQ_LIBAV_FUNCTIONS(X)                                                                                       \
  X(av_channel_layout_default)                                                                                        \
  X(av_find_best_stream)                                                                                              \
  X(av_frame_alloc)                                                                                                   \
  X(av_frame_free)                                                                                                    \
  X(av_frame_unref)                                                                                                   \
  X(av_free)                                                                                                          \
  X(av_freep)                                                                                                         \
  X(av_log_set_level)                                                                                                 \
  X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(avcodec_alloc_context3)     \
      X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)              \
          X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)       \
              X(avformat_open_input) X(avio_alloc_context) X(avio_context_free) X(swr_alloc_set_opts2) X(swr_convert) \
                  X(swr_free) X(swr_get_out_samples) X(swr_init)

#define VELQ_FLUID_FUNCTIONS(X)                                                                               \
  X(delete_fluid_player)                                                                                      \
  X(delete_fluid_settings)                                                                                    \
  X(delete_fluid_synth)                                                                                       \
  X(fluid_player_add_mem)                                                                                     \
  X(fluid_player_get_current_tick)                                                                            \
  X(fluid_player_get_status)                                                                                  \
  X(fluid_player_get_total_ticks)                                                                             \
  X(fluid_player_play) X(fluid_set_log_function) X(fluid_settings_setint) X(fluid_settings_setnum)            \
      X(fluid_settings_setstr) X(fluid_synth_sfload) X(fluid_synth_unset_program) X(fluid_synth_system_reset) \
          X(fluid_synth_write_float) X(new_fluid_player) X(new_fluid_settings) X(new_fluid_synth)     \
              X(new_fluid_defsfloader) X(delete_fluid_sfloader) X(fluid_sfloader_set_callbacks) \
                  X(fluid_synth_add_sfloader)

#define VELQ_LAZY_POINTER(name) decltype(&::name) name = nullptr;
struct LibAv {
  VELQ_LIBAV_FUNCTIONS(VELQ_LAZY_POINTER)
};
struct LibFluid {
  VELQ_FLUID_FUNCTIONS(VELQ_LAZY_POINTER)
};
#undef VELQ_LAZY_POINTER

// Each loaded once for the whole process (thread-safe); nothing when a
// library or a function is missing (one line on standard error says so).
const LibAv* LoadLibAv();
const LibFluid* LoadLibFluid();

}  // namespace velq
