// SDL's disk driver for recording tests: capture reads a file of our own
// holding a known byte pattern, output writes one.
#pragma once

#include "audio/audio_output.h"
#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace qv::test {

// SDL's disk driver, capturing from a file that holds a known byte pattern.
struct DiskAudio {
    ScratchDir scratch;
    std::filesystem::path dir = scratch.path();
    std::string input;
    std::unique_ptr<AudioOutput> output;

    explicit DiskAudio(std::size_t inputBytes = 3 * 88200)
    {
        for (std::size_t i = 0; i < inputBytes; ++i)
            input.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
        std::ofstream(dir / "in.raw", std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        output = std::make_unique<AudioOutput>();
        output->AudioInit(-1, -1, -1);
    }
    ~DiskAudio()
    {
        output.reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

} // namespace qv::test
