// How long the first sound of a run takes to reach the device now that SDL is
// loaded and the output opened for it: straight after the start (cold), after
// prepareOutput() has loaded SDL as qv does when a sign-in starts (prepared),
// and a sound after rest, when only the device opens again (warm). Each run is
// a process of its own, so SDL is loaded afresh. SDL's disk driver stands in
// for the sound system: the first block written to its file is the first
// block a device would play.
//   bench_first_sound [runs]   (runs of each kind, 5 unless given)
#include "audio/engine/audio_engine.h"
#include "audio/engine/pcm.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::byte> shortWav()
{
    const std::vector<std::int16_t> samples(2205, 8000); // 50 ms
    const std::string header = qv::audio::wavHeader16(44100, 1, static_cast<std::uint32_t>(samples.size() * 2));
    std::vector<std::byte> out(header.size() + samples.size() * 2);
    std::memcpy(out.data(), header.data(), header.size());
    std::memcpy(out.data() + header.size(), samples.data(), samples.size() * 2);
    return out;
}

bool written(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Milliseconds from the play call to the device's first block; -1 when it never came.
double playAndTime(qv::audio::AudioEngine& engine, qv::audio::Handle channel, const std::string& file)
{
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const auto start = Clock::now();
    engine.channelPlay(channel, true);
    while (!written(file)) {
        if (Clock::now() - start > std::chrono::seconds(10))
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One run: prints "first warm" in milliseconds.
int run(const std::string& folder, int number, bool prepared)
{
    qv::audio::AudioEngine engine;
    if (!engine.init(-1))
        return 1;
    const std::vector<std::byte> wav = shortWav();
    const qv::audio::Handle sample = engine.sampleLoadMemory(wav);
    const qv::audio::Handle channel = engine.sampleGetChannel(sample);
    if (!channel)
        return 1;
    if (prepared) {
        engine.prepareOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const double cold = playAndTime(engine, channel, folder + "/cold" + std::to_string(number) + ".raw");
    // The output closes two seconds after the last sound ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const double warm = playAndTime(engine, channel, folder + "/warm" + std::to_string(number) + ".raw");
    std::printf("%.1f %.1f\n", cold, warm);
    std::fflush(stdout);
    return cold < 0 || warm < 0 ? 1 : 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char folder[] = "/tmp/qv-first-sound-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    std::vector<double> cold;
    std::vector<double> prepared;
    std::vector<double> warm;
    for (int i = 0; i < 2 * runs; ++i) {
        const bool prepare = i % 2 == 1;
        int pipe[2];
        if (::pipe(pipe) != 0)
            return 1;
        std::fflush(stdout); // else the child would write what is buffered here again
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipe[1], STDOUT_FILENO);
            std::_Exit(run(folder, i, prepare));
        }
        ::close(pipe[1]);
        char line[64] = {};
        const ssize_t got = ::read(pipe[0], line, sizeof line - 1);
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        double c = 0;
        double w = 0;
        if (got <= 0 || status != 0 || std::sscanf(line, "%lf %lf", &c, &w) != 2) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            continue;
        }
        std::printf("run %d: first sound %.1f ms%s, after rest %.1f ms\n", i + 1, c, prepare ? " (prepared)" : "", w);
        (prepare ? prepared : cold).push_back(c);
        warm.push_back(w);
    }
    std::printf("medians: first sound %.1f ms cold (%zu runs), %.1f ms prepared (%zu runs); after rest %.1f ms\n",
                median(cold), cold.size(), median(prepared), prepared.size(), median(warm));
    std::filesystem::remove_all(folder);
    return cold.empty() || prepared.empty() ? 1 : 0;
}
