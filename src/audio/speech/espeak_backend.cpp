#include "audio/speech/espeak_backend.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::speech {

namespace {

class EspeakBackend : public SpeechBackend {
public:
    EspeakBackend(std::shared_ptr<audio::StreamRing> ring, std::shared_ptr<std::atomic<bool>> interrupted)
        : m_ring(std::move(ring))
        , m_interrupted(std::move(interrupted))
    { }
    // espeak-ng is one synthesiser per process and cannot be started again after
    // espeak_Terminate (it hangs), so it is started once and left running.
    static bool start()
    {
        static const bool started = [] {
            if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0) != EspeakRate)
                return false;
            espeak_SetSynthCallback(&EspeakBackend::onSamples);
            return true;
        }();
        return started;
    }

    void speak(const std::string& text) override
    {
        std::lock_guard lock(synthMutex());
        const unsigned flags = espeakCHARS_UTF8 | espeakENDPAUSE;
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, this);
    }

    void cancel() override { m_ring->discard(); }

    // The user's volume is the stream channel's volume in the mixer; applied here
    // as well it would count twice, so the synthesiser stays at its normal level.
    void setVoice(double /*volume*/, double rate) override
    {
        std::lock_guard lock(synthMutex());
        espeak_SetParameter(espeakRATE, static_cast<int>(std::lround(std::clamp(175 * rate, 80.0, 450.0))), 0);
        espeak_SetParameter(espeakVOLUME, 100, 0);
    }

private:
    // The one synthesiser serves one caller at a time.
    static std::mutex& synthMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // espeak-ng hands over blocks of 16-bit samples; returning 1 stops synthesis.
    static int onSamples(short* wav, int count, espeak_EVENT* events)
    {
        auto* self = static_cast<EspeakBackend*>(events->user_data);
        if (!self || self->m_interrupted->load())
            return 1;
        if (!wav || count <= 0)
            return 0;
        self->m_block.resize(static_cast<std::size_t>(count));
        std::transform(wav, wav + count, self->m_block.begin(), [](short s) { return s / 32768.0f; });
        std::size_t done = 0;
        // Speech is faster than real time: wait for the mixer to make room, but
        // give up on a stream nobody plays (no output device) after a second.
        for (int waited = 0; done < self->m_block.size() && waited < 200; ++waited) {
            done += self->m_ring->write(self->m_block.data() + done, self->m_block.size() - done);
            if (done < self->m_block.size()) {
                if (self->m_interrupted->load())
                    return 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return done < self->m_block.size() ? 1 : 0;
    }

    std::shared_ptr<audio::StreamRing> m_ring;
    std::shared_ptr<std::atomic<bool>> m_interrupted;
    std::vector<float> m_block;
};

} // namespace

std::unique_ptr<SpeechBackend> makeEspeakBackend(std::shared_ptr<audio::StreamRing> ring,
                                                 std::shared_ptr<std::atomic<bool>> interrupted)
{
    if (!EspeakBackend::start())
        return nullptr;
    return std::make_unique<EspeakBackend>(std::move(ring), std::move(interrupted));
}

} // namespace qv::speech
