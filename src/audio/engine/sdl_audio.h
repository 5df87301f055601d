// SDL's audio subsystem, started when a device is first needed (listed,
// opened for output or for recording) rather than with the program: starting
// it loads SDL and the sound system's libraries. One per engine; the engine
// outlives the sinks and the capture device that use it.
#pragma once

#include "audio/engine/sdl_device_lock.h"

#include <SDL.h>

namespace qv::audio {

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio()
    {
        if (m_ready)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the subsystem on the first call; false when SDL or its audio
    // cannot be had. From any thread: the output opens on a thread of its own.
    bool ready()
    {
        std::lock_guard lock(SdlDeviceLock());
        if (!m_tried) {
            m_tried = true;
            m_ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        return m_ready;
    }

    // SDL keeps an error text for each thread that called it and frees it
    // only for its own threads: one of ours lets go of it as it ends.
    void threadEnding()
    {
        std::lock_guard lock(SdlDeviceLock());
        if (m_ready)
            SDL_TLSCleanup();
    }

    bool tried()
    {
        std::lock_guard lock(SdlDeviceLock());
        return m_tried;
    }

private:
    bool m_tried = false;
    bool m_ready = false;
};

} // namespace qv::audio
