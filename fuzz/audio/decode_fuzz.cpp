// Any bytes given as a sound: decoding either fails cleanly or yields sane PCM.
#include "audio/engine/pcm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv::audio::Pcm pcm;
    const auto bytes = std::as_bytes(std::span(data, size));
    if (qv::audio::decodeMemory(bytes, pcm)) {
        if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 1 || pcm.samples.size() % pcm.channels != 0)
            std::abort();
    }
    return 0;
}
