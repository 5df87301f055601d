/*
 * Decides whether a screen reader runs by asking the accessibility bus's ScreenReaderEnabled flag
 * and, when that is off, by looking up the process behind each client of the accessibility bus.
 * The bus address comes from org.a11y.Bus on the session bus, and the connection is reopened when
 * that address changes. Each question's answer is kept for two seconds under one mutex, so
 * repeated asks from the speech worker and the focus monitor reach the buses at most once per two
 * seconds each. Verdicts per client are kept between asks, so a client's /proc entries are read
 * only once.
 */
#include "audio/speech/reader_probe.h"

#include "audio/speech/speechd_backend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>

#include <array>
#include <map>
#include <mutex>
#include <optional>

namespace qv::speech {

namespace {

// Screen readers of the Linux desktop that read through the accessibility bus.
constexpr std::array<std::string_view, 2> ScreenReaderNames{"orca", "odilia"};

// Only the calls through callA11yBus use this limit, so one of them can hold the probe's mutex for
// at most half a second.
constexpr int BusTimeoutMs = 500;

// "/usr/bin/orca" gives "orca"; a path without a slash is returned whole.
std::string_view baseName(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads at most 4096 bytes. A process that has ended or an entry that cannot be opened gives an
// empty array, which matches no reader name.
QByteArray readProc(quint32 pid, const char* entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// cmdline separates arguments with NUL, so "python3\0/usr/bin/orca\0" gives arg(0) "python3" and
// arg(1) "/usr/bin/orca", which matches by its base name; missing arguments become empty views.
bool isScreenReaderPid(quint32 pid)
{
    const QByteArray comm = readProc(pid, "comm").trimmed();
    const QList<QByteArray> args = readProc(pid, "cmdline").split('\0');
    const auto arg = [&args](int i) {
        return i < args.size() ? std::string_view(args[i].constData(), static_cast<std::size_t>(args[i].size()))
                               : std::string_view();
    };
    return IsScreenReaderProcess(std::string_view(comm.constData(), static_cast<std::size_t>(comm.size())), arg(0),
                                 arg(1));
}

class AccessibilityBusProbe : public ReaderProbe {
public:
    AccessibilityBusProbe(const SteadyClock& clock, std::string sessionAddress)
        : m_clock(clock)
        , m_sessionAddress(QString::fromStdString(sessionAddress))
    { }

    // The session connection is a named one only when an address was given; otherwise it is the
    // shared session bus and stays open.
    ~AccessibilityBusProbe() override
    {
        if (m_a11yConnected)
            QDBusConnection::disconnectFromBus(a11yConnectionName());
        if (!m_sessionAddress.isEmpty())
            QDBusConnection::disconnectFromBus(sessionConnectionName());
    }

    // Both threads of the program ask (the speech worker and the focus monitor).
    bool readerRunning() override
    {
        std::lock_guard lock(m_mutex);
        return cached(m_reader, [this] { return flagSet() || readerOnBus(); });
    }

    bool speechServerAnswers() override
    {
        std::lock_guard lock(m_mutex);
        return cached(m_server, [] { return SpeechDispatcherAnswers(); });
    }

private:
    struct Answer {
        std::optional<SteadyClock::TimePoint> at;
        bool value = false;
    };

    // Asks again when nothing is stored or two seconds have passed: asked at 0 s and 1.5 s, it
    // asks once; asked again at 2.0 s, it asks anew. A false answer from a failed call is kept
    // just as long.
    template <typename Ask>
    bool cached(Answer& answer, Ask ask)
    {
        const auto now = m_clock.now();
        if (!answer.at || now - *answer.at >= std::chrono::seconds(2)) {
            answer.value = ask();
            answer.at = now;
        }
        return answer.value;
    }

    // The object's address in the name keeps two probes from sharing one named connection.
    QString sessionConnectionName() const { return QStringLiteral("qv-reader-probe-session-%1").arg(quintptr(this)); }
    QString a11yConnectionName() const { return QStringLiteral("qv-reader-probe-a11y-%1").arg(quintptr(this)); }

    QDBusConnection session() const
    {
        if (m_sessionAddress.isEmpty())
            return QDBusConnection::sessionBus();
        return QDBusConnection::connectToBus(m_sessionAddress, sessionConnectionName());
    }

    QDBusMessage callA11yBus(const QString& interface, const QString& method, const QVariantList& args = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                                           QStringLiteral("/org/a11y/bus"), interface, method);
        call.setArguments(args);
        return session().call(call, QDBus::Block, BusTimeoutMs);
    }

    bool flagSet() const
    {
        const QDBusMessage reply =
            callA11yBus(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")});
        // True only for a real reply whose first argument holds a variant that converts to true;
        // an error or timeout counts as off.
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               && qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
    }

    // The accessibility bus of this session, connected anew when it moved.
    std::optional<QDBusConnection> a11yBus()
    {
        const QDBusMessage reply = callA11yBus(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QString address = reply.arguments().first().toString();
        if (address.isEmpty())
            return std::nullopt;
        // Unique names on a different bus say nothing about the old one, so the stored verdicts
        // are dropped with the old connection.
        if (m_a11yConnected && address != m_a11yAddress) {
            QDBusConnection::disconnectFromBus(a11yConnectionName());
            m_known.clear();
        }
        m_a11yAddress = address;
        m_a11yConnected = true;
        QDBusConnection bus = QDBusConnection::connectToBus(address, a11yConnectionName());
        // The failed name is removed and marked unconnected, so the next ask connects afresh.
        if (!bus.isConnected()) {
            QDBusConnection::disconnectFromBus(a11yConnectionName());
            m_a11yConnected = false;
            return std::nullopt;
        }
        return bus;
    }

    // Every client of the accessibility bus by its process; a unique name is
    // never reused, so each is looked at once.
    bool readerOnBus()
    {
        const auto bus = a11yBus();
        if (!bus)
            return false;
        QDBusConnectionInterface* daemon = bus->interface();
        const QDBusReply<QStringList> names = daemon->registeredServiceNames();
        if (!names.isValid())
            return false;
        std::map<QString, bool> seen;
        bool found = false;
        for (const QString& name : names.value()) {
            // Well-known names and the probe's own connection are skipped; only unique names
            // (":1.42") stand for client processes.
            if (!name.startsWith(QLatin1Char(':')) || name == bus->baseService())
                continue;
            auto known = m_known.find(name);
            bool reader = false;
            if (known != m_known.end()) {
                reader = known->second;
            } else {
                const QDBusReply<uint> pid = daemon->servicePid(name);
                // A failed pid lookup counts as no reader and is stored, so that name is not
                // looked up again.
                reader = pid.isValid() && isScreenReaderPid(pid.value());
            }
            seen.emplace(name, reader);
            found = found || reader;
        }
        // The loop never stops early, so every current name is stored; clients that have left are
        // dropped from m_known.
        m_known = std::move(seen);
        return found;
    }

    const SteadyClock& m_clock;
    const QString m_sessionAddress;
    std::mutex m_mutex;
    Answer m_reader;
    Answer m_server;
    QString m_a11yAddress;
    bool m_a11yConnected = false;
    std::map<QString, bool> m_known;
};

} // namespace

// Names must match exactly: comm "orca" matches, as does argv1 "/usr/bin/odilia" by its base name,
// but "orca-helper" does not.
bool IsScreenReaderProcess(std::string_view comm, std::string_view argv0, std::string_view argv1)
{
    for (const std::string_view reader : ScreenReaderNames) {
        if (comm == reader || baseName(argv0) == reader || baseName(argv1) == reader)
            return true;
    }
    return false;
}

std::unique_ptr<ReaderProbe> makeAccessibilityBusProbe(const SteadyClock& clock, std::string sessionBusAddress)
{
    return std::make_unique<AccessibilityBusProbe>(clock, std::move(sessionBusAddress));
}

} // namespace qv::speech
