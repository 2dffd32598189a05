// libav's video functions, loaded with the first movie.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include "platform/common/lazy_library.h"

namespace velq {

// Each name passed to X becomes a member of LibVideo, so a libav function has to be listed here
// before the decoder can call it through the table. Macros such as AVERROR come from the headers
// alone and need no entry.
#define VELQ_VIDEO_FUNCTIONS(X)                                                                              \
  X(av_dict_free)                                                                                            \
  X(av_dict_set)                                                                                             \
  X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_guess_frame_rate) X(av_log_set_level)       \
      X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_rescale) X(av_rescale_q) \
          X(av_strdup) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_open2)     \
              X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet)               \
                  X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)             \
                      X(avformat_open_input) X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext)    \
                          X(sws_isSupportedInput) X(sws_scale)

// Callers must check LoadLibVideo for null before using a member: OpenMovieFile does so first,
// because Av() in the decoder dereferences the result unchecked.
struct LibVideo {
  // The entry X(av_frame_alloc), for example, yields the member called as Av().av_frame_alloc().
  VELQ_VIDEO_FUNCTIONS(VELQ_LAZY_POINTER)
};

// Loaded once for the whole process; nothing when a library is missing.
const LibVideo* LoadLibVideo();

}  // namespace velq
