/*
 * Runs the sound engine on the main thread. Samples, channels, streams and recordings live in
 * generation-checked handle tables, and each channel or stream has a ChannelState that mirrors one
 * mixer voice. Every change reaches the mixer as a MixerCommand through post(), which also tells
 * the sink there is new work. Data the mixer may still read goes into the retired queue when its
 * voice is released, and reap() drops it once mixer->processed() reaches the command count noted
 * at release. init() builds the sink and mixer and fills the free-voice stack, and free() tears
 * them down. Recording is separate: its CaptureDevice is opened only while a recording runs.
 */
#include "audio/engine/audio_engine.h"

#include "audio/engine/capture.h"
#include "audio/engine/helper_device_list.h"
#include "audio/engine/mixer.h"
#include "audio/engine/sdl_audio.h"
#include "audio/engine/url_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

namespace qv::audio {

namespace {

// What the main thread last asked for. Playing is checked against the mixer's ended serial to find
// a sound that ran out.
enum class Intent {
    Stopped,
    Playing,
    Paused
};

// Main-thread view of a voice of the mixer.
struct ChannelState {
    // -1 once the voice has been released. Live records always hold a voice, because both
    // sampleGetChannel and the stream constructors add a record only after attach succeeded.
    int voice = -1;
    Intent intent = Intent::Stopped;
    // The serial of this channel's last accepted Play. It is compared with mixer->endedSerial so
    // that an earlier play's end does not stop a newer one.
    std::uint32_t serial = 0;
    float volume = 1;
    float pan = 0;
    // 0 means the source's own rate.
    float freq = 0;
};

struct SampleRec {
    std::shared_ptr<const Pcm> pcm;
    // This sample's one channel handle. It may be 0 or stale, so sampleGetChannel checks it with
    // find before reusing it.
    Handle channel = 0;
};

struct ChannelRec {
    Handle sample = 0;
    ChannelState state;
};

struct StreamRec {
    std::unique_ptr<UrlStream> url; // empty for a push stream
    // Shared because the mixer holds a raw pointer to it from attach. releaseVoice keeps a copy in
    // retired until the Detach has been processed.
    std::shared_ptr<StreamRing> ring;
    ChannelState state;
};

struct RecordRec {
    int unused = 0;
};

// Data the mixer may still read: freed once the mixer has taken the command
// that let go of it.
struct Retired {
    // The value of mixer->posted() right after the Detach was posted. reap() frees the entry once
    // processed() reaches it.
    std::uint64_t after;
    std::shared_ptr<const void> keep;
};

} // namespace

struct AudioEngine::Private {
    EngineOptions options;
    // First: the sinks and the capture device below use it until they go.
    SdlAudio sdl;
    // The output is SDL's default device, opened for the first sound.
    bool lazySdlOutput = false;
    // The output devices as the helper listed them before SDL started.
    std::optional<std::vector<std::string>> helperDevices;
    // Makes the helper program run at most once per engine, even when it failed.
    bool helperAsked = false;

    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<AudioSink> sink;
    int device = -1;
    bool outputOpen = false;

    HandleTable<SampleRec> samples{HandleKind::Sample};
    HandleTable<ChannelRec> channels{HandleKind::Channel};
    HandleTable<StreamRec> streams{HandleKind::Stream};
    HandleTable<RecordRec> records{HandleKind::Record};
    // A stack of mixer voice indices that are not attached.
    std::vector<int> freeVoices;
    // Raised before each Play, so every Play carries a new serial.
    std::uint32_t nextSerial = 0;
    std::deque<Retired> retired;
    // URL streams that were told to cancel. They are held until finished() so their worker is not
    // destroyed while it runs.
    std::vector<std::unique_ptr<UrlStream>> cancelledStreams;

    // The capture device is chosen by recordInit but opened only while a
    // recording runs: an open microphone shows as in use on the desktop and
    // wakes the program many times a second.
    CaptureDevice capture{sdl};
    bool recordChosen = false;
    int recordDevice = -1;
    std::string recordName;
    // Atomic because the capture thread reads it in the delivery lambda while the main thread sets
    // it.
    std::atomic<bool> inputOn{true};
    // The running recording's handle, 0 when there is none. Only one recording can run at a time.
    Handle recording = 0;

    // The helper's list while SDL has not started (asked once); null once it
    // has, or when the helper cannot tell: SDL then lists the devices itself.
    const std::vector<std::string>* listedDevices()
    {
        // Once SDL has been tried, names come from SDL, even if the helper had already listed
        // them.
        if (options.deviceListHelper.empty() || sdl.tried())
            return nullptr;
        if (!helperAsked) {
            helperAsked = true;
            helperDevices = helperDeviceList(options.deviceListHelper);
        }
        // A helper that failed leaves nullopt, so every later call falls back to SDL without
        // asking the helper again.
        return helperDevices ? &*helperDevices : nullptr;
    }

    // Pops retired entries from the front while the mixer has processed their command, stopping at
    // the first that it has not. It also drops cancelled streams whose workers are finished.
    void reap()
    {
        if (mixer) {
            const std::uint64_t done = mixer->processed();
            while (!retired.empty() && retired.front().after <= done)
                retired.pop_front();
        }
        std::erase_if(cancelledStreams, [](const auto& s) { return s->finished(); });
    }

    bool post(MixerCommand c)
    {
        // SDL starts on this thread, not the output's: starting it may start
        // a helper process (D-Bus), which must not be forked from a thread
        // that others wait for.
        if (c.op == MixerCommand::Op::Play && lazySdlOutput)
            sdl.ready();
        // False when no output is open or the mixer refuses the command. Callers then undo their
        // own bookkeeping, as attach does with the voice.
        if (!mixer || !mixer->post(c))
            return false;
        // The sink is told of new work, with a flag that marks a Play.
        if (sink)
            sink->commandsPosted(c.op == MixerCommand::Op::Play);
        return true;
    }

    int takeVoice()
    {
        // -1 when all MixerVoices voices are in use. attach then fails, and the caller returns
        // handle 0.
        if (freeVoices.empty())
            return -1;
        const int v = freeVoices.back();
        freeVoices.pop_back();
        return v;
    }

    void releaseVoice(ChannelState& s, std::shared_ptr<const void> keep)
    {
        // A state without a voice has nothing in the mixer to detach or keep alive.
        if (s.voice < 0)
            return;
        MixerCommand c;
        c.op = MixerCommand::Op::Detach;
        c.voice = static_cast<std::uint16_t>(s.voice);
        post(c);
        // keep is queued with the post count after the Detach, so the PCM or ring outlives the
        // mixer's last possible read of it.
        retired.push_back({mixer ? mixer->posted() : 0, std::move(keep)});
        freeVoices.push_back(s.voice);
        s.voice = -1;
    }

    // A handle is either a channel or a stream. Both carry a ChannelState, so the channel* calls
    // work on either kind.
    ChannelState* channel(Handle h)
    {
        if (auto* c = channels.find(h))
            return &c->state;
        if (auto* s = streams.find(h))
            return &s->state;
        return nullptr;
    }

    // Attaches either a sample's PCM (ring null) or a stream's ring (pcm null) to a free voice. If
    // the post is refused, the voice goes back on the stack and the result is -1.
    int attach(const Pcm* pcm, StreamRing* ring, bool idleWhenStarved = false)
    {
        const int voice = takeVoice();
        if (voice < 0)
            return -1;
        MixerCommand c;
        c.op = MixerCommand::Op::Attach;
        c.voice = static_cast<std::uint16_t>(voice);
        c.pcm = pcm;
        c.ring = ring;
        c.idleWhenStarved = idleWhenStarved;
        if (!post(c)) {
            freeVoices.push_back(voice);
            return -1;
        }
        return voice;
    }

    Handle addSample(Pcm&& pcm)
    {
        // Samples exist only with an open output: closeOutput frees them all.
        if (!outputOpen)
            return 0;
        // The PCM is held through shared_ptr, so releaseVoice can keep it in retired after the
        // sample record is gone.
        return samples.add(SampleRec{std::make_shared<const Pcm>(std::move(pcm)), 0});
    }

    void freeChannel(Handle h)
    {
        // take removes the record first, so the handle already fails when the voice is released.
        if (auto c = channels.take(h)) {
            std::shared_ptr<const void> keep;
            if (auto* s = samples.find(c->sample))
                keep = s->pcm;
            releaseVoice(c->state, std::move(keep));
        }
    }

    void freeStream(Handle h)
    {
        if (auto s = streams.take(h)) {
            releaseVoice(s->state, s->ring);
            if (s->url) {
                s->url->cancel();
                // The download worker finishes in the background. reap() drops it once finished(),
                // and the destructor waits for it.
                cancelledStreams.push_back(std::move(s->url));
            }
        }
    }

    void closeOutput()
    {
        if (sink)
            sink->stop();
        // Nobody renders now: take the queued commands here so nothing is left behind.
        if (mixer)
            mixer->render(nullptr, 0);
        // Handles are collected first, because freeing inside forEach would change the table while
        // it is being walked.
        std::vector<Handle> all;
        streams.forEach([&](Handle h, StreamRec&) { all.push_back(h); });
        for (Handle h : all)
            freeStream(h);
        all.clear();
        samples.forEach([&](Handle h, SampleRec&) { all.push_back(h); });
        // Channels exist only for samples, so taking every sample and its channel leaves no
        // channel behind.
        for (Handle h : all) {
            if (auto s = samples.take(h))
                freeChannel(s->channel);
        }
        // Safe to clear without waiting for reap(): the sink is stopped and the mixer has drained
        // its commands.
        retired.clear();
        // The sink goes before the mixer it was started with.
        sink.reset();
        mixer.reset();
        outputOpen = false;
    }
};

AudioEngine::AudioEngine(EngineOptions options)
    : d(std::make_unique<Private>())
{
    d->options = std::move(options);
}

// The recording is stopped before the output so the capture thread ends first. recordFree also
// closes capture before inputOn, which the capture lambda points to, is destroyed.
AudioEngine::~AudioEngine()
{
    recordFree();
    free();
    d->cancelledStreams.clear(); // joins the workers: they were told to stop
}

std::optional<std::string> AudioEngine::deviceName(int index) const
{
    // Index 0 is always "No sound", and 1.. map to the device at index - 1. For example, with two
    // listed names, 2 gives names[1] and 3 gives nothing.
    if (index == 0)
        return std::string("No sound");
    if (index < 0)
        return std::nullopt;
    if (const std::vector<std::string>* names = d->listedDevices()) {
        if (static_cast<std::size_t>(index) > names->size())
            return std::nullopt;
        return (*names)[static_cast<std::size_t>(index) - 1];
    }
    // This listing starts SDL through ready(). A driver that reports -1 devices makes every
    // positive index fail.
    if (!d->sdl.ready() || index > SDL_GetNumAudioDevices(0))
        return std::nullopt;
    const char* name = SDL_GetAudioDeviceName(index - 1, 0);
    return std::string(name ? name : "");
}

std::optional<std::string> AudioEngine::recordDeviceName(int index) const
{
    // Capture devices are counted from 0, with no "No sound" entry.
    if (index < 0 || !d->sdl.ready() || index >= SDL_GetNumAudioDevices(1))
        return std::nullopt;
    const char* name = SDL_GetAudioDeviceName(index, 1);
    return std::string(name ? name : "");
}

bool AudioEngine::init(int device)
{
    // The previous output is always freed first, so a failed init leaves no output open and
    // device() returns -1.
    free();
    std::string name;
    if (device > 0) {
        auto n = deviceName(device);
        if (!n)
            return false;
        name = *n;
    }
    std::unique_ptr<AudioSink> sink;
    // A sinkFactory overrides every device choice, including 0 and -1.
    if (d->options.sinkFactory)
        sink = d->options.sinkFactory(device, name);
    else if (device == 0)
        sink = makeIdleSink(makeNullSink());
    else if (device < 0) {
        // The default device is opened for the first sound, so a start that
        // plays nothing does not load SDL and the sound system.
        sink = makeLazyIdleSink(makeSdlSink(name, d->sdl), makeNullSink());
        // This makes post() and wakeOutput() start SDL on the main thread before sound is played.
        d->lazySdlOutput = true;
    } else
        sink = makeIdleSink(makeSdlSink(name, d->sdl));
    if (!sink)
        return false;
    auto mixer = std::make_unique<Mixer>(d->options.outputRate);
    if (!sink->start(*mixer))
        return false;
    d->mixer = std::move(mixer);
    d->sink = std::move(sink);
    d->freeVoices.clear();
    // Filled from the top down, so takeVoice pops voice 0 first.
    for (int v = MixerVoices - 1; v >= 0; --v)
        d->freeVoices.push_back(v);
    d->device = device;
    d->outputOpen = true;
    return true;
}

void AudioEngine::free()
{
    // Cleared before teardown, so a closed engine no longer starts SDL on a Play or wakeOutput.
    d->lazySdlOutput = false;
    d->closeOutput();
    d->device = -1;
}

int AudioEngine::device() const
{
    return d->outputOpen ? d->device : -1;
}

bool AudioEngine::recordInit(int device)
{
    // Choosing again stops any running recording and closes the capture device.
    recordFree();
    std::string name;
    if (device >= 0) {
        auto n = recordDeviceName(device);
        if (!n)
            return false;
        name = *n;
    }
    // The default device needs at least one capture device; a driver that
    // cannot list them (-1) may still have a default one.
    if (!d->sdl.ready() || (device < 0 && SDL_GetNumAudioDevices(1) == 0))
        return false;
    d->recordChosen = true;
    d->recordDevice = device;
    d->recordName = name;
    // A new choice always starts with the input switched on.
    d->inputOn = true;
    return true;
}

void AudioEngine::recordFree()
{
    // A recording's handle is freed through streamFree, which closes the capture device.
    if (d->recording)
        streamFree(d->recording);
    d->capture.close();
    d->recordChosen = false;
    d->recordDevice = -1;
    d->recordName.clear();
}

int AudioEngine::recordDevice() const
{
    return d->recordChosen ? d->recordDevice : -1;
}

// SDL has no inputs below a device: each device offers one, which can be
// switched off (the recording then delivers silence).
std::optional<std::string> AudioEngine::recordInputName(int index) const
{
    if (!d->recordChosen || index != 0)
        return std::nullopt;
    return std::string("Default input");
}

std::uint32_t AudioEngine::recordGetInput(int index, float* volume) const
{
    // InputError when no device is chosen or for any index but 0. The volume is always reported as
    // 1.
    if (!d->recordChosen || index != 0)
        return InputError;
    if (volume)
        *volume = 1.0f;
    // 0 means the input is on.
    return d->inputOn ? 0 : InputOff;
}

bool AudioEngine::recordSetInput(int index, std::uint32_t flags, float)
{
    if (!d->recordChosen || index != 0)
        return false;
    // InputOn wins when both flags are set, and with neither flag the state is unchanged. The
    // volume argument is ignored.
    if (flags & InputOn)
        d->inputOn = true;
    else if (flags & InputOff)
        d->inputOn = false;
    return true;
}

Handle AudioEngine::recordStart(int freq, int channels, RecordCallback callback)
{
    // Refused while a recording runs, or for a rate of 0 or below, a channel count other than 1 or
    // 2, or an empty callback.
    if (!d->recordChosen || d->recording || freq <= 0 || channels < 1 || channels > 2 || !callback)
        return 0;
    if (!d->capture.open(d->recordName, freq, channels))
        return 0;
    // A failed add returns 0. The device is then closed again so captureOpen() stays false.
    const Handle h = d->records.add(RecordRec{});
    if (!h) {
        d->capture.close();
        return 0;
    }
    d->recording = h;
    // A pointer to the flag rather than to d, because the lambda runs on the capture thread.
    std::atomic<bool>* inputOn = &d->inputOn;
    d->capture.start([h, inputOn, callback = std::move(callback)](void* data, std::size_t bytes) {
        // A switched-off input zeroes the block in place, so the callback gets silence of the same
        // length.
        if (!inputOn->load(std::memory_order_relaxed))
            std::memset(data, 0, bytes);
        return callback(h, data, bytes);
    });
    return h;
}

bool AudioEngine::captureOpen() const
{
    return d->capture.isOpen();
}

bool AudioEngine::recordActive(Handle recording) const
{
    // 0 is never active, even when no recording runs.
    return recording != 0 && recording == d->recording;
}

Handle AudioEngine::sampleLoadFile(const std::string& path)
{
    d->reap();
    Pcm pcm;
    // Decoding only happens with an open output, because addSample would refuse the result anyway.
    if (!d->outputOpen || !decodeFile(path, pcm))
        return 0;
    return d->addSample(std::move(pcm));
}

Handle AudioEngine::sampleLoadMemory(std::span<const std::byte> bytes)
{
    d->reap();
    Pcm pcm;
    if (!d->outputOpen || !decodeMemory(bytes, pcm))
        return 0;
    return d->addSample(std::move(pcm));
}

Handle AudioEngine::sampleGetChannel(Handle sample)
{
    d->reap();
    auto* s = d->samples.find(sample);
    if (!s)
        return 0;
    // The live channel is reused: one per sample. A stale handle makes a new channel, which is
    // stored back in the sample.
    if (d->channels.find(s->channel))
        return s->channel;
    // Gives 0 when every voice is taken.
    const int voice = d->attach(s->pcm.get(), nullptr);
    if (voice < 0)
        return 0;
    ChannelRec rec;
    rec.sample = sample;
    rec.state.voice = voice;
    s->channel = d->channels.add(std::move(rec));
    return s->channel;
}

bool AudioEngine::sampleFree(Handle sample)
{
    d->reap();
    auto s = d->samples.take(sample);
    if (!s)
        return false;
    if (auto* c = d->channels.find(s->channel))
        c->sample = 0;
    // The sample's PCM goes into retired until the mixer has processed the Detach.
    if (auto c = d->channels.take(s->channel))
        d->releaseVoice(c->state, s->pcm);
    return true;
}

bool AudioEngine::channelSetAttribute(Handle channel, Attribute attribute, float value)
{
    d->reap();
    ChannelState* c = d->channel(channel);
    if (!c)
        return false;
    MixerCommand cmd;
    // Live channels always hold a voice, so the cast keeps a valid index.
    cmd.voice = static_cast<std::uint16_t>(c->voice);
    switch (attribute) {
    case Attribute::Volume:
        // The negated test also refuses NaN. Values above 1 are clamped, so 1.5 is stored and sent
        // as 1.
        if (!(value >= 0))
            return false;
        c->volume = std::min(value, 1.0f);
        cmd.op = MixerCommand::Op::Volume;
        cmd.value = c->volume;
        break;
    case Attribute::Pan:
        // Only -1 to 1 is accepted, and NaN fails the test as well.
        if (!(value >= -1 && value <= 1))
            return false;
        c->pan = value;
        cmd.op = MixerCommand::Op::Pan;
        cmd.value = value;
        break;
    case Attribute::Freq:
        // 0 = the source's own rate; else a rate a listener could still hear as sound.
        if (!(value == 0 || (value >= 100 && value <= 384000)))
            return false;
        c->freq = value;
        cmd.op = MixerCommand::Op::Freq;
        cmd.value = value;
        break;
    }
    return d->post(cmd);
}

std::optional<float> AudioEngine::channelGetAttribute(Handle channel, Attribute attribute) const
{
    ChannelState* c = d->channel(channel);
    if (!c)
        return std::nullopt;
    switch (attribute) {
    case Attribute::Volume:
        return c->volume;
    case Attribute::Pan:
        return c->pan;
    case Attribute::Freq:
        // A rate of 0 reports the source's own rate: a 22050 Hz sample gives 22050, and a stream
        // gives its ring's rate.
        if (c->freq > 0)
            return c->freq;
        if (auto* rec = d->channels.find(channel)) {
            if (auto* s = d->samples.find(rec->sample))
                return static_cast<float>(s->pcm->rate);
        }
        if (auto* s = d->streams.find(channel))
            return static_cast<float>(s->ring->rate());
        // A channel whose sample is gone reports 0.
        return 0.0f;
    }
    return std::nullopt;
}

bool AudioEngine::channelPlay(Handle channel, bool restart)
{
    d->reap();
    ChannelState* c = d->channel(channel);
    if (!c)
        return false;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::Play;
    cmd.voice = static_cast<std::uint16_t>(c->voice);
    // A channel that ran to its end starts again from the beginning.
    cmd.restart = restart || channelIsActive(channel) == ActiveState::Stopped;
    cmd.serial = ++d->nextSerial;
    if (!d->post(cmd))
        return false;
    // State changes only after the mixer accepted the command, so a refused post leaves the
    // channel as it was.
    c->serial = cmd.serial;
    c->intent = Intent::Playing;
    return true;
}

bool AudioEngine::channelPause(Handle channel)
{
    ChannelState* c = d->channel(channel);
    if (!c)
        return false;
    // Pausing a stopped channel succeeds without a command, so it stays Stopped rather than
    // becoming Paused.
    if (channelIsActive(channel) != ActiveState::Stopped) {
        MixerCommand cmd;
        cmd.op = MixerCommand::Op::Pause;
        cmd.voice = static_cast<std::uint16_t>(c->voice);
        if (!d->post(cmd))
            return false;
        c->intent = Intent::Paused;
    }
    return true;
}

bool AudioEngine::channelStop(Handle channel)
{
    ChannelState* c = d->channel(channel);
    if (!c)
        return false;
    MixerCommand cmd;
    cmd.op = MixerCommand::Op::Stop;
    cmd.voice = static_cast<std::uint16_t>(c->voice);
    if (!d->post(cmd))
        return false;
    c->intent = Intent::Stopped;
    return true;
}

ActiveState AudioEngine::channelIsActive(Handle channel) const
{
    ChannelState* c = d->channel(channel);
    if (!c || !d->mixer)
        return ActiveState::Stopped;
    switch (c->intent) {
    case Intent::Stopped:
        return ActiveState::Stopped;
    case Intent::Paused:
        return ActiveState::Paused;
    case Intent::Playing:
        // An equal serial means the current play ran to its end. The intent is updated here,
        // through the pointer, even in this const call.
        if (d->mixer->endedSerial(c->voice) == c->serial) {
            c->intent = Intent::Stopped;
            return ActiveState::Stopped;
        }
        return d->mixer->stalled(c->voice) ? ActiveState::Stalled : ActiveState::Playing;
    }
    return ActiveState::Stopped;
}

Handle AudioEngine::streamCreateUrl(const std::string& url, DownloadCallback onData, DownloadEndCallback onEnd)
{
    d->reap();
    if (!d->outputOpen || !isFetchableUrl(url, false))
        return 0;
    auto stream = std::make_unique<UrlStream>(url, std::move(onData), d->options.url, std::move(onEnd));
    std::shared_ptr<StreamRing> ring = stream->ring();
    StreamRec rec;
    rec.ring = ring;
    rec.state.voice = d->attach(nullptr, ring.get());
    rec.url = std::move(stream);
    // A handle exists only when a voice was attached. On any failure the voice is released and the
    // download cancelled, as freeStream does.
    const Handle h = rec.state.voice >= 0 ? d->streams.add(std::move(rec)) : 0;
    if (!h) {
        d->releaseVoice(rec.state, ring);
        if (rec.url) {
            rec.url->cancel();
            d->cancelledStreams.push_back(std::move(rec.url));
        }
    }
    return h;
}

Handle AudioEngine::streamCreatePush(int rate, int channels)
{
    d->reap();
    if (!d->outputOpen || rate < 1000 || rate > 384000 || channels < 1 || channels > 2)
        return 0;
    StreamRec rec;
    rec.ring = std::make_shared<StreamRing>(channels, rate, 1 << 17);
    std::shared_ptr<StreamRing> ring = rec.ring;
    // The true flag is passed to the Attach as idleWhenStarved.
    rec.state.voice = d->attach(nullptr, ring.get(), true);
    const Handle h = rec.state.voice >= 0 ? d->streams.add(std::move(rec)) : 0;
    // When attach failed, the state holds -1, so releaseVoice returns at once.
    if (!h)
        d->releaseVoice(rec.state, ring);
    return h;
}

void AudioEngine::wakeOutput()
{
    // SDL is started on this thread before the sink is woken, for the same reason as in post().
    if (d->lazySdlOutput)
        d->sdl.ready();
    if (d->sink)
        d->sink->commandsPosted(true);
}

void AudioEngine::prepareOutput()
{
    if (d->lazySdlOutput)
        d->sdl.ready();
}

bool AudioEngine::soundSystemStarted() const
{
    // tried() rather than ready(): this is true even when starting failed.
    return d->sdl.tried();
}

std::shared_ptr<StreamRing> AudioEngine::streamRing(Handle stream)
{
    auto* s = d->streams.find(stream);
    // Returns shared ownership, so a producer still holding it stays valid after streamFree.
    return s ? s->ring : nullptr;
}

bool AudioEngine::streamFree(Handle handle)
{
    d->reap();
    // Recording handles are checked first, because they come from a different table than streams.
    if (handle != 0 && handle == d->recording) {
        d->capture.close();
        d->records.take(handle);
        d->recording = 0;
        return true;
    }
    if (!d->streams.find(handle))
        return false;
    d->freeStream(handle);
    return true;
}

} // namespace qv::audio
