#include "audio/speech/speechd_backend.h"

#include <libspeechd.h>

#include <pthread.h>
#include <signal.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace qv::speech {

namespace {

// libspeechd writes to its socket with write(): a daemon that went away would
// kill the whole program with SIGPIPE. Around our calls the signal is blocked on
// this thread, and one that came up is taken before the mask is restored.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            const timespec zero{0, 0};
            sigtimedwait(&m_pipe, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

class SpeechdBackend : public SpeechBackend {
public:
    SpeechdBackend(std::string socketPath, const SteadyClock& clock)
        : m_socketPath(std::move(socketPath))
        , m_clock(clock)
    { }
    ~SpeechdBackend() override
    {
        SigpipeGuard guard;
        close();
    }

    // Our texts share the daemon with the screen reader's. At the priority the
    // reader uses too (Orca: "message"), neither cuts the other: a text of ours
    // that comes while the reader speaks waits for it, and the reader's next
    // text waits for ours. "text" would be cut by every reader's text and cut
    // our own earlier line; "important" would cut the reader.
    void speak(const std::string& text) override
    {
        SigpipeGuard guard;
        // A lost connection (the daemon restarted or timed out) is opened again once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!open())
                return;
            if (spd_say(m_connection, SPD_MESSAGE, text.c_str()) >= 0)
                return;
            close();
        }
    }

    // Only our own speech: what the screen reader is saying (the control that
    // took the focus) is the reader's to stop.
    void cancel() override
    {
        SigpipeGuard guard;
        if (m_connection && spd_cancel(m_connection) < 0)
            close();
    }

    // The screen reader's speech keeps the loudness the user gave the reader: our
    // "speech_volume" (0.2 by default) is our own voice's, and sent here it would
    // make every text of ours far quieter than the reader's own speech.
    void setVoice(double /*volume*/, double rate) override
    {
        // speech-dispatcher scales are -100..100 with 0 as the voice's normal.
        m_rate = static_cast<int>(std::lround(std::clamp((rate - 1) * 100, -100.0, 100.0)));
        m_voiceSent = false;
    }

private:
    bool open()
    {
        if (m_connection)
            return sendVoice();
        // Without a daemon every text would try again: wait a little between tries.
        const auto now = m_clock.now();
        if (m_failedAt && now - *m_failedAt < std::chrono::seconds(2))
            return false;
        char* error = nullptr;
        SPDConnectionAddress* address = nullptr;
        SPDConnectionAddress own{};
        if (!m_socketPath.empty()) {
            // No socket, no daemon (and libspeechd would keep a string each time it fails).
            std::error_code ec;
            if (!std::filesystem::exists(m_socketPath, ec)) {
                m_failedAt = now;
                return false;
            }
            own.method = SPD_METHOD_UNIX_SOCKET;
            own.unix_socket_name = m_socketPath.data();
        } else {
            address = spd_get_default_address(&error);
            free(error);
            error = nullptr;
        }
        m_connection = spd_open2("qv", "main", nullptr, SPD_MODE_SINGLE, address ? address : &own,
                                 m_socketPath.empty() ? 1 : 0, &error);
        free(error);
        if (address)
            SPDConnectionAddress__free(address);
        m_voiceSent = false;
        if (!m_connection) {
            m_failedAt = now;
            return false;
        }
        m_failedAt.reset();
        return sendVoice();
    }

    bool sendVoice()
    {
        if (m_voiceSent || m_rate == 0)
            return true;
        if (spd_set_voice_rate(m_connection, m_rate) < 0) {
            close();
            return false;
        }
        m_voiceSent = true;
        return true;
    }

    void close()
    {
        if (m_connection)
            spd_close(m_connection);
        m_connection = nullptr;
    }

    std::string m_socketPath;
    SPDConnection* m_connection = nullptr;
    int m_rate = 0;
    bool m_voiceSent = false;
    const SteadyClock& m_clock;
    std::optional<SteadyClock::TimePoint> m_failedAt;
};

// A connection that is accepted and closed again: the daemon sees a client
// come and go, and nothing is started.
bool unixSocketAnswers(const std::string& path)
{
    sockaddr_un where{};
    if (path.size() >= sizeof(where.sun_path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.data(), path.size());
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0;
    ::close(fd);
    return ok;
}

// A daemon elsewhere on the network is given a third of a second to answer.
bool tcpAnswers(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int soError = 0;
            socklen_t length = sizeof(soError);
            ok = ::poll(&wait, 1, 300) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0
                 && soError == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace

std::unique_ptr<SpeechBackend> makeSpeechdBackend(std::string socketPath, const SteadyClock& clock)
{
    return std::make_unique<SpeechdBackend>(std::move(socketPath), clock);
}

bool SpeechDispatcherAnswers()
{
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    free(error);
    if (!address)
        return false;
    bool answers = false;
    if (address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name)
        answers = unixSocketAnswers(address->unix_socket_name);
    else if (address->method == SPD_METHOD_INET_SOCKET && address->inet_socket_host)
        answers = tcpAnswers(address->inet_socket_host, address->inet_socket_port);
    SPDConnectionAddress__free(address);
    return answers;
}

} // namespace qv::speech
