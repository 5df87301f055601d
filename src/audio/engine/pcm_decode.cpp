/*
 * Turns a whole sound file, or a file held in memory, into Pcm. Both entry points open through the
 * Ogg Vorbis header check, and then readAll pulls float frames in blocks, folding more than two
 * channels into stereo. Any failure resets the output to an empty Pcm. wavHeader16 builds the
 * little-endian header of a 16-bit PCM WAV file.
 */
#include "audio/engine/ogg_check.h"
#include "audio/engine/pcm.h"
#include "audio/engine/sndfile_io.h"

#include <sndfile.h>

#include <memory>

namespace qv::audio {

namespace {

// Lets unique_ptr close the libsndfile handle on every return path, including when readAll fails
// partway through.
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Reads every frame, keeping mono as mono and mixing anything wider into stereo.
bool readAll(SNDFILE* file, const SF_INFO& info, Pcm& out)
{
    // Rejects a header with no channels, or with a rate outside 1..384000, before anything is
    // allocated.
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > 384000)
        return false;
    // The header's frame count is not relied on alone: the running total below checks the limit
    // again as frames arrive.
    if (info.frames > MaxDecodedFrames)
        return false;
    const int inChannels = info.channels;
    out.channels = inChannels == 1 ? 1 : 2;
    out.rate = info.samplerate;
    out.samples.clear();
    // One block holds 4096 whole frames at the file's own channel count, as sf_readf_float fills
    // frames, not samples.
    std::vector<float> block(4096 * static_cast<std::size_t>(inChannels));
    std::int64_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 4096);
        if (got <= 0)
            break;
        total += got;
        // Stops a file once its real length passes the limit, even when its header claimed fewer
        // frames.
        if (total > MaxDecodedFrames)
            return false;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = block.data() + f * inChannels;
            if (inChannels <= 2) {
                out.samples.insert(out.samples.end(), frame, frame + inChannels);
            } else {
                // Even channels to the left, odd ones to the right.
                float l = 0, r = 0;
                for (int c = 0; c < inChannels; ++c)
                    (c % 2 == 0 ? l : r) += frame[c];
                // Each side sums about half the channels, so scaling by 2/channels averages them:
                // with 6 channels, left is (c0+c2+c4)/3.
                const float scale = 2.0f / static_cast<float>(inChannels);
                out.samples.push_back(l * scale);
                out.samples.push_back(r * scale);
            }
        }
    }
    return true;
}

} // namespace

std::string wavHeader16(int rate, int channels, std::uint32_t dataLength)
{
    std::string h;
    // Appends the low n bytes of v, least significant first, because WAV fields are little-endian.
    auto put = [&h](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto ch = static_cast<std::uint32_t>(channels);
    const auto r = static_cast<std::uint32_t>(rate);
    h += "RIFF";
    // The RIFF length counts the 36 header bytes after this field plus the data, so 1000 data
    // bytes give 1036. A data length of 0 stays 0 rather than becoming 36.
    put(dataLength ? dataLength + 36 : 0, 4);
    h += "WAVEfmt ";
    put(16, 4); // format chunk length
    put(1, 2);  // PCM
    put(ch, 2);
    put(r, 4);
    // Two bytes per sample: 44100 Hz stereo gives 44100*2*2 = 176400 bytes per second and a block
    // align of 4.
    put(r * ch * 2, 4); // bytes per second
    put(ch * 2, 2);     // block align
    put(16, 2);         // bits per sample
    h += "data";
    put(dataLength, 4);
    return h;
}

bool decodeFile(const std::string& path, Pcm& out)
{
    SF_INFO info{};
    SndfilePtr file(openFileChecked(path.c_str(), info));
    if (!file || !readAll(file.get(), info, out)) {
        // Drops any partly decoded samples, so a failed decode always leaves an empty Pcm.
        out = Pcm{};
        return false;
    }
    return true;
}

bool decodeMemory(std::span<const std::byte> bytes, Pcm& out)
{
    // The reader starts at position 0 with the fix off. inspect turns the fix on only for a
    // recording-style WAV header whose lengths are 0.
    MemoryReader reader{bytes, 0, {}};
    reader.fix.inspect(bytes.data(), bytes.size());
    SF_VIRTUAL_IO io = memoryReaderIo();
    SF_INFO info{};
    // reader must outlive file, because libsndfile calls back into it until the SndfilePtr closes
    // the file at the end of this scope.
    SndfilePtr file(openVirtualChecked(io, info, &reader));
    if (!file || !readAll(file.get(), info, out)) {
        out = Pcm{};
        return false;
    }
    return true;
}

} // namespace qv::audio
