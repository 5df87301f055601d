// SDL 2, loaded when the program first needs a sound device: to list the
// devices, to play the first sound or to record. With it come PulseAudio,
// ALSA, libsndfile's codecs and SDL's video libraries, which a start that
// plays nothing never needs. Every SDL function the program calls is defined
// here and forwarded; SDL_InitSubSystem failing stands for a missing library.
#include "core/lazy_library.h"

#include <SDL.h>

namespace {

qv::LazyLibrary sdl("libSDL2-2.0.so.0");

} // namespace

QV_LAZY_FUNCTION(sdl, int, SDL_InitSubSystem, -1, (Uint32 flags), (flags))
QV_LAZY_PROCEDURE(sdl, SDL_QuitSubSystem, (Uint32 flags), (flags))
QV_LAZY_FUNCTION(sdl, int, SDL_GetNumAudioDevices, 0, (int capture), (capture))
QV_LAZY_FUNCTION(sdl, const char*, SDL_GetAudioDeviceName, nullptr, (int index, int capture), (index, capture))
QV_LAZY_FUNCTION(sdl, SDL_AudioDeviceID, SDL_OpenAudioDevice, 0,
                 (const char* device, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int changes),
                 (device, capture, desired, obtained, changes))
QV_LAZY_PROCEDURE(sdl, SDL_CloseAudioDevice, (SDL_AudioDeviceID device), (device))
QV_LAZY_PROCEDURE(sdl, SDL_PauseAudioDevice, (SDL_AudioDeviceID device, int pause), (device, pause))
QV_LAZY_PROCEDURE(sdl, SDL_LockAudioDevice, (SDL_AudioDeviceID device), (device))
QV_LAZY_PROCEDURE(sdl, SDL_UnlockAudioDevice, (SDL_AudioDeviceID device), (device))
QV_LAZY_PROCEDURE(sdl, SDL_TLSCleanup, (void), ())
