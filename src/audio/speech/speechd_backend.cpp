#include "audio/speech/speechd_backend.h"

#include <libspeechd.h>

#include <pthread.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <chrono>
#include <cmath>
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

    void cancel() override
    {
        SigpipeGuard guard;
        if (m_connection && spd_cancel_all(m_connection) < 0)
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

class AccessibilityBusProbe : public ReaderProbe {
public:
    explicit AccessibilityBusProbe(const SteadyClock& clock)
        : m_clock(clock)
    { }

    bool readerRunning() override
    {
        const auto now = m_clock.now();
        if (m_asked && now - m_askedAt < std::chrono::seconds(2))
            return m_running;
        m_asked = true;
        m_askedAt = now;
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
        m_running = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                    && qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
        return m_running;
    }

private:
    bool m_asked = false;
    bool m_running = false;
    const SteadyClock& m_clock;
    SteadyClock::TimePoint m_askedAt;
};

} // namespace

std::unique_ptr<SpeechBackend> makeSpeechdBackend(std::string socketPath, const SteadyClock& clock)
{
    return std::make_unique<SpeechdBackend>(std::move(socketPath), clock);
}

std::unique_ptr<ReaderProbe> makeAccessibilityBusProbe(const SteadyClock& clock)
{
    return std::make_unique<AccessibilityBusProbe>(clock);
}

} // namespace qv::speech
