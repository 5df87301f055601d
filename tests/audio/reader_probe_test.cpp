// Whether a screen reader runs, against a real accessibility bus: a private
// session bus with the accessibility bus launcher on it, the desktop's flag
// set or left off, and a stand-in screen reader (a real accessibility client
// that names its process as Orca does) connected to it or not.
#include "audio/speech/reader_probe.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace qv::test {
namespace {

// An accessibility client that registers for focus events like a screen
// reader and calls its process what the test says.
constexpr const char* StandIn = R"(import ctypes, sys
import pyatspi
ctypes.CDLL(None).prctl(15, sys.argv[1].encode(), 0, 0, 0)
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
print("ready", flush=True)
pyatspi.Registry.start()
)";

class AccessibilityBus {
public:
    // Empty when the session bus or the accessibility bus cannot start here.
    std::string start()
    {
        const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() || !QFile::exists(launcher))
            return "dbus-daemon or at-spi-bus-launcher is not installed";
        const QString folder = QString::fromStdString(m_dir.path().string());
        m_address = QStringLiteral("unix:path=") + folder + QStringLiteral("/bus");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder); // the launcher's socket goes there
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        run(m_session, QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + m_address});
        run(m_launcher, launcher, {QStringLiteral("--launch-immediately")});
        for (int i = 0; i < 100; ++i) {
            if (send({QStringLiteral("org.a11y.Bus.GetAddress")}))
                return {};
            QThread::msleep(100);
        }
        return "the accessibility bus did not start";
    }

    ~AccessibilityBus()
    {
        // Asked to end, the launcher takes the accessibility bus's daemon with it.
        for (auto* p : {&m_reader, &m_launcher, &m_session}) {
            if (*p) {
                (*p)->terminate();
                if (!(*p)->waitForFinished(5000)) {
                    (*p)->kill();
                    (*p)->waitForFinished(5000);
                }
            }
        }
    }

    std::string sessionAddress() const { return m_address.toStdString(); }

    void setFlag(bool on)
    {
        ASSERT_TRUE(send({QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                          QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:ScreenReaderEnabled"),
                          on ? QStringLiteral("variant:boolean:true") : QStringLiteral("variant:boolean:false")}));
    }

    // A client on the accessibility bus whose process is called `name`; empty: none.
    // False when no such client can run here.
    bool connectClient(const QString& name)
    {
        if (m_reader) {
            m_reader->kill();
            m_reader->waitForFinished(5000);
            m_reader.reset();
        }
        if (name.isEmpty())
            return true;
        run(m_reader, QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(StandIn), name});
        return m_reader->waitForReadyRead(20000) && m_reader->readAll().contains("ready");
    }

private:
    void run(std::unique_ptr<QProcess>& process, const QString& program, const QStringList& args)
    {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, args);
        process->waitForStarted(10000);
    }

    bool send(QStringList call)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("dbus-send"),
                QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus")}
                    + call);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    ScratchDir m_dir;
    QString m_address;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_session, m_launcher, m_reader;
};

TEST(ReaderProbe, AReaderOnTheAccessibilityBusCountsWithTheFlagOff)
{
    AccessibilityBus bus;
    if (const std::string why = bus.start(); !why.empty())
        GTEST_SKIP() << why;
    struct Case {
        const char* name;
        bool flag;
        QString client;
        bool running;
    } cases[] = {
        {"nothing there", false, {}, false},
        {"the desktop's flag alone", true, {}, true},
        {"Orca started by hand, flag off", false, QStringLiteral("orca"), true},
        {"another accessibility client", false, QStringLiteral("magnifier"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.setFlag(c.flag);
        if (!bus.connectClient(c.client))
            GTEST_SKIP() << "python3-pyatspi cannot connect a client here";
        // A new probe each time: an answer is kept for two seconds.
        auto probe = speech::makeAccessibilityBusProbe(SteadyClock::system(), bus.sessionAddress());
        EXPECT_EQ(probe->readerRunning(), c.running);
    }
}

TEST(ReaderProbe, ScreenReadersAreKnownByTheirProcessNames)
{
    EXPECT_TRUE(speech::IsScreenReaderProcess("orca", "/usr/bin/python3", "/usr/bin/orca"));
    EXPECT_TRUE(speech::IsScreenReaderProcess("python3", "/usr/bin/python3", "/usr/bin/orca"));
    EXPECT_FALSE(speech::IsScreenReaderProcess("python3", "/usr/bin/python3", "/home/u/orcas.py"));
    EXPECT_FALSE(speech::IsScreenReaderProcess("", "", ""));
}

} // namespace
} // namespace qv::test
