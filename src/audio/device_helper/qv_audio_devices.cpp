// qv-audio-devices: prints the names of the sound output devices, each ended
// by a NUL byte, and exits. qv runs it to fill its device list while its own
// sound system has not started: listing them in qv would load SDL and the
// sound server's libraries (about 3 MB that stay) into a program that may play
// nothing for a long time. Exit status 1: the sound system cannot be had.
#include <SDL.h>

#include <cstdio>

int main()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 1;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        std::fputs(name ? name : "", stdout);
        std::fputc('\0', stdout);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
