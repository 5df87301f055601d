/*
 * Wraps one SDL capture device. open() chooses the device and asks for 16-bit little-endian
 * samples in 1024-frame buffers, under the shared SdlDeviceLock. start() installs the deliver
 * function and unpauses, stop() pauses and clears it, and close() stops and then closes. SDL calls
 * the static callback on its own thread with each block. start and stop change running and deliver
 * only under SDL's device lock, so neither changes mid-callback. When deliver returns false, later
 * blocks are dropped until start runs again.
 */
#include "audio/engine/capture.h"

#include "audio/engine/sdl_audio.h"

#include <SDL.h>

#include <atomic>

namespace qv::audio {

struct CaptureDevice::Private {
    explicit Private(SdlAudio& s)
        : sdl(s)
    { }

    SdlAudio& sdl;
    SDL_AudioDeviceID device = 0;
    int freq = 0;
    int channels = 0;
    Deliver deliver;
    std::atomic<bool> running{false};

    // running is checked before deliver, so a stopped capture ignores blocks that SDL still
    // delivers.
    static void callback(void* user, Uint8* stream, int len)
    {
        auto* p = static_cast<Private*>(user);
        if (!p->running.load(std::memory_order_acquire) || !p->deliver)
            return;
        if (!p->deliver(stream, static_cast<std::size_t>(len)))
            p->running.store(false, std::memory_order_release);
    }
};

CaptureDevice::CaptureDevice(SdlAudio& sdl)
    : d(std::make_unique<Private>(sdl))
{ }

CaptureDevice::~CaptureDevice()
{
    close();
}

bool CaptureDevice::open(const std::string& name, int freq, int channels)
{
    close();
    if (!d->sdl.ready())
        return false;
    SDL_AudioSpec want{};
    want.freq = freq;
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = &Private::callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    std::lock_guard lock(SdlDeviceLock());
    // An empty name opens SDL's default capture device. The obtained spec is not read, so freq()
    // and channels() report the requested values.
    d->device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, &have, 0);
    if (d->device == 0)
        return false;
    d->freq = freq;
    d->channels = channels;
    return true;
}

void CaptureDevice::close()
{
    if (d->device == 0)
        return;
    stop();
    std::lock_guard lock(SdlDeviceLock());
    SDL_CloseAudioDevice(d->device);
    d->device = 0;
}

bool CaptureDevice::isOpen() const
{
    return d->device != 0;
}
int CaptureDevice::freq() const
{
    return d->freq;
}
int CaptureDevice::channels() const
{
    return d->channels;
}

void CaptureDevice::start(Deliver deliver)
{
    if (d->device == 0)
        return;
    // The lock keeps a callback from seeing deliver half-assigned.
    SDL_LockAudioDevice(d->device);
    d->deliver = std::move(deliver);
    d->running.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(d->device);
    SDL_PauseAudioDevice(d->device, 0);
}

void CaptureDevice::stop()
{
    if (d->device == 0)
        return;
    SDL_PauseAudioDevice(d->device, 1);
    // Taking the device lock waits for a callback that is running now.
    SDL_LockAudioDevice(d->device);
    // A callback already running has finished here, so deliver can be cleared without racing it.
    d->running.store(false, std::memory_order_release);
    d->deliver = nullptr;
    SDL_UnlockAudioDevice(d->device);
}

} // namespace qv::audio
