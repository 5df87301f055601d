/*
 * post() only pushes onto a queue; render() drains it through apply(), then mixes each playing
 * voice with mixSample (a whole decoded buffer) or mixStream (frames pulled from a ring). Results
 * go back through atomics: the processed count, each voice's ended serial and stalled flag, and
 * whether anything is busy. The voice arrays are allocated once here, so render() touches only
 * memory that already exists.
 */
#include "audio/engine/mixer.h"

#include <algorithm>
#include <cmath>

namespace qv::audio {

Mixer::Mixer(int outputRate)
    : m_outputRate(outputRate)
    , m_queue(8192)
    , m_voices(new Voice[MixerVoices])
    , m_shared(new SharedVoice[MixerVoices])
{ }

bool Mixer::post(const MixerCommand& command)
{
    // An out-of-range voice is refused here, since apply() indexes the array without checking;
    // m_posted counts only accepted commands, so posted() and processed() can be compared.
    if (command.voice >= MixerVoices || !m_queue.push(command))
        return false;
    ++m_posted;
    return true;
}

void Mixer::apply(const MixerCommand& c)
{
    Voice& v = m_voices[c.voice];
    switch (c.op) {
    case MixerCommand::Op::Attach:
        // Attach replaces the whole voice, so volume, pan, freq and position return to their
        // defaults, and the stalled flag left by the previous occupant is cleared.
        v = Voice{};
        v.pcm = c.pcm;
        v.ring = c.ring;
        v.idleWhenStarved = c.idleWhenStarved;
        m_shared[c.voice].stalled.store(false, std::memory_order_release);
        break;
    case MixerCommand::Op::Detach:
        v = Voice{};
        break;
    case MixerCommand::Op::Play:
        if (c.restart) {
            v.position = 0;
            v.primed = false;
        }
        v.serial = c.serial;
        // Play without restart resumes from the kept position; a voice with nothing attached does
        // not start playing.
        v.playing = v.pcm || v.ring;
        break;
    case MixerCommand::Op::Pause:
        v.playing = false;
        break;
    case MixerCommand::Op::Stop:
        v.playing = false;
        v.position = 0;
        v.primed = false;
        break;
    case MixerCommand::Op::Volume:
        v.volume = c.value;
        break;
    case MixerCommand::Op::Pan:
        v.pan = c.value;
        break;
    case MixerCommand::Op::Freq:
        v.freq = c.value;
        break;
    }
}

void Mixer::end(Voice& v, int index)
{
    v.playing = false;
    v.position = 0;
    v.primed = false;
    // Release pairs with the acquire in endedSerial(), so the main thread sees the serial of the
    // Play that just ended.
    m_shared[index].endedSerial.store(v.serial, std::memory_order_release);
}

// Balance pan: the far side fades, the near side stays at full volume.
static inline void gains(float volume, float pan, float& left, float& right)
{
    // Pan -0.5 gives left = volume and right = volume * 0.5; pan 0 leaves both sides at full
    // volume.
    left = volume * std::min(1.0f, 1.0f - pan);
    right = volume * std::min(1.0f, 1.0f + pan);
}

void Mixer::mixSample(Voice& v, int index, float* out, std::size_t frames)
{
    const Pcm& pcm = *v.pcm;
    const std::size_t total = pcm.frames();
    // A 22050 Hz sample on 44100 Hz output gives step 0.5, so each source frame spans two output
    // frames; a freq set by command replaces the sample's own rate.
    const double step = static_cast<double>(v.freq > 0 ? v.freq : static_cast<float>(pcm.rate)) / m_outputRate;
    float gl, gr;
    gains(v.volume, v.pan, gl, gr);
    const float* data = pcm.samples.data();
    const int ch = pcm.channels;
    for (std::size_t f = 0; f < frames; ++f) {
        const auto i = static_cast<std::size_t>(v.position);
        if (i >= total) {
            end(v, index);
            return;
        }
        const float frac = static_cast<float>(v.position - static_cast<double>(i));
        // On the last frame j equals i, so the interpolation does not read past the data.
        const std::size_t j = i + 1 < total ? i + 1 : i;
        if (ch == 1) {
            const float s = data[i] + (data[j] - data[i]) * frac;
            out[2 * f] += s * gl;
            out[2 * f + 1] += s * gr;
        } else {
            const float l = data[2 * i] + (data[2 * j] - data[2 * i]) * frac;
            const float r = data[2 * i + 1] + (data[2 * j + 1] - data[2 * i + 1]) * frac;
            out[2 * f] += l * gl;
            out[2 * f + 1] += r * gr;
        }
        v.position += step;
    }
}

void Mixer::mixStream(Voice& v, int index, float* out, std::size_t frames)
{
    StreamRing& ring = *v.ring;
    const int ch = ring.channels();
    // A URL stream learns its rate from the file; until then it has no frames either.
    const double step = static_cast<double>(v.freq > 0 ? v.freq : static_cast<float>(ring.rate())) / m_outputRate;
    float gl, gr;
    gains(v.volume, v.pan, gl, gr);
    // The producer's "finished" is read before "available", so no frame written
    // before it finished is missed.
    const auto drained = [&ring] { return ring.finished() && ring.available() == 0; };
    bool stalled = false;
    for (std::size_t f = 0; f < frames; ++f) {
        // While the voice is not primed (after an attach, a restart, a stop or an end), the first
        // frame read becomes current, with position 0 between it and the next.
        if (!v.primed) {
            if (!ring.readFrame(v.current.data())) {
                if (drained()) {
                    end(v, index);
                    break;
                }
                stalled = true;
                break;
            }
            v.primed = true;
            v.hasNext = false;
            v.position = 0;
        }
        // Bring current and next around the read position.
        bool ended = false;
        for (;;) {
            if (!v.hasNext) {
                if (ring.readFrame(v.next.data())) {
                    v.hasNext = true;
                } else if (drained()) {
                    // Once the ring is drained the voice ends only after the position passes the
                    // last frame; until then that frame is held as both current and next.
                    ended = v.position >= 1.0;
                    v.next = v.current; // hold the last frame to the end
                    break;
                } else {
                    stalled = true;
                    break;
                }
            }
            if (v.position < 1.0)
                break;
            v.current = v.next;
            v.hasNext = false;
            v.position -= 1.0;
        }
        if (ended) {
            end(v, index);
            break;
        }
        // A stall leaves the rest of the block silent without advancing the position, so playback
        // resumes where it stopped when data arrives.
        if (stalled)
            break;
        const float frac = static_cast<float>(v.position);
        const float l = v.current[0] + (v.next[0] - v.current[0]) * frac;
        const float r = ch == 1 ? l : v.current[1] + (v.next[1] - v.current[1]) * frac;
        out[2 * f] += l * gl;
        out[2 * f + 1] += r * gr;
        v.position += step;
    }
    m_shared[index].stalled.store(stalled, std::memory_order_release);
}

void Mixer::render(float* out, std::size_t frames)
{
    MixerCommand command;
    std::uint64_t taken = 0;
    // Commands are applied before mixing so this block already reflects them; the processed count
    // is raised once per render.
    while (m_queue.pop(command)) {
        apply(command);
        ++taken;
    }
    if (taken)
        m_processed.fetch_add(taken, std::memory_order_acq_rel);

    std::fill_n(out, frames * MixerOutputChannels, 0.0f);
    bool busy = false;
    for (int i = 0; i < MixerVoices; ++i) {
        Voice& v = m_voices[i];
        if (!v.playing)
            continue;
        if (v.pcm)
            mixSample(v, i, out, frames);
        else if (v.ring)
            mixStream(v, i, out, frames);
        // Checked after mixing, so a voice that ended in this block no longer counts, and a
        // stalled idleWhenStarved stream does not keep the output busy.
        busy = busy || (v.playing && !(v.idleWhenStarved && m_shared[i].stalled.load(std::memory_order_relaxed)));
    }
    m_busy.store(busy, std::memory_order_release);
    // Voices add into out, so their sum may leave the range; clamping keeps every sample within -1
    // to 1.
    for (std::size_t s = 0; s < frames * MixerOutputChannels; ++s)
        out[s] = std::clamp(out[s], -1.0f, 1.0f);
}

} // namespace qv::audio
