// SDL, the first time the sound card or a game controller is wanted: with
// it come ALSA and PulseAudio, which a silent game has no use for; mpg123
// the first time an MP3 plays. The desktop's alone: the browser has
// neither.
#pragma once

#include <SDL.h>
#include <mpg123.h>

namespace velq {

// MP3 decoding (mpg123_param is a macro for mpg123_param2).
#define VELQ_MPG123_FUNCTIONS(X)                                                                          \
  X(mpg123_decode)                                                                                        \
  X(mpg123_delete)                                                                                        \
  X(mpg123_format)                                                                                        \
  X(mpg123_format_none)                                                                                   \
  X(mpg123_getformat)                                                                                     \
  X(mpg123_length)                                                                                        \
  X(mpg123_new)                                                                                           \
  X(mpg123_open_feed)                                                                                     \
  X(mpg123_open_handle)                                                                                   \
  X(mpg123_param2)                                                                                        \
  X(mpg123_rates)                                                                                         \
  X(mpg123_replace_reader_handle)                                                                         \
  X(mpg123_scan)

// What the sound card and the game controllers use of SDL.
#define VELQ_SDL_FUNCTIONS(X)        \
  X(SDL_CloseAudioDevice)            \
  X(SDL_FlushEvents)                 \
  X(SDL_GameControllerClose)         \
  X(SDL_GameControllerGetAxis)       \
  X(SDL_GameControllerGetJoystick)   \
  X(SDL_GameControllerOpen)          \
  X(SDL_GetError)                    \
  X(SDL_InitSubSystem)               \
  X(SDL_JoystickAttachVirtual)       \
  X(SDL_JoystickClose)               \
  X(SDL_JoystickDetachVirtual)       \
  X(SDL_JoystickGetDeviceInstanceID) \
  X(SDL_JoystickInstanceID)          \
  X(SDL_JoystickIsVirtual)           \
  X(SDL_JoystickOpen)                \
  X(SDL_JoystickPath)                \
  X(SDL_JoystickSetVirtualAxis)      \
  X(SDL_JoystickSetVirtualButton)    \
  X(SDL_JoystickUpdate)              \
  X(SDL_NumJoysticks)                \
  X(SDL_OpenAudioDevice)             \
  X(SDL_PauseAudioDevice)            \
  X(SDL_PeepEvents)                  \
  X(SDL_PumpEvents)                  \
  X(SDL_QuitSubSystem)               \
  X(SDL_SetHint)                     \
  X(SDL_TLSCleanup)                  \
  X(SDL_WasInit)

#define VELQ_LAZY_POINTER(name) decltype(&::name) name = nullptr;
struct LibSdl {
  VELQ_SDL_FUNCTIONS(VELQ_LAZY_POINTER)
};
struct LibMpg123 {
  VELQ_MPG123_FUNCTIONS(VELQ_LAZY_POINTER)
};
#undef VELQ_LAZY_POINTER

// Each loaded once for the whole process (thread-safe); nothing when a
// library or a function is missing (one line on standard error says so).
const LibSdl* LoadLibSdl();
const LibMpg123* LoadLibMpg123();

}  // namespace velq
