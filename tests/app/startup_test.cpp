// The real program started as separate processes: the first one listens, later
// ones hand over and end. Every wait is bounded; nothing sleeps for a fixed time.
#include "platform/single_instance.h"
#include "support/qt_scratch_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr int WaitMs = 90000; // generous: sanitizer builds start and end slowly on a busy machine

// SIGTERM to a running program. A program that has already ended has no
// process id (0), and kill(0) would end the whole process group: the test
// runner and everything that started it.
bool askToEnd(QProcess& process)
{
    const qint64 pid = process.processId();
    return process.state() == QProcess::Running && pid > 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        m_name = "qv-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        // Every start of one test shares the user's runtime folder, as on a real desktop.
        QDir().mkpath(m_root.path() + "/run");
    }

    void TearDown() override
    {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(WaitMs);
            }
        }
    }

    // A folder of its own for the process's data home and temporary folder.
    QString area(const QString& which) const
    {
        const QString path = m_root.path() + "/" + which;
        QDir().mkpath(path + "/data");
        QDir().mkpath(path + "/tmp");
        return path;
    }

    QProcess& start(const QString& areaPath, const QStringList& arguments = {}, const std::string& instance = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "qv.instance.debug=true");
        env.insert("QV_INSTANCE_NAME", QString::fromStdString(instance.empty() ? m_name : instance));
        env.insert("XDG_DATA_HOME", areaPath + "/data");
        env.insert("TMPDIR", areaPath + "/tmp");
        env.insert("XDG_RUNTIME_DIR", m_root.path() + "/run");
        env.insert("SDL_AUDIODRIVER", "dummy");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QV_BINARY, arguments);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    // Reads the process's diagnostics until `pattern` has matched `times` times in
    // all; returns the number of matches (the sum of the first capture when it has one).
    int waitFor(QProcess& process, const QString& pattern, int times = 1)
    {
        const QRegularExpression re(pattern);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        QString seen;
        int count = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            seen += QString::fromUtf8(process.readAllStandardError());
            count = 0;
            for (auto it = re.globalMatch(seen); it.hasNext();) {
                const auto match = it.next();
                count += match.lastCapturedIndex() >= 1 ? match.captured(1).toInt() : 1;
            }
            if (count >= times || process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(200);
        }
        return count;
    }

    void expectQuickCleanExit(QProcess& process)
    {
        ASSERT_TRUE(process.waitForFinished(WaitMs)) << "a second start did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    // The program's log once it holds `text`, or as it is when the wait ends.
    static QString waitForLog(QProcess& process, const QString& home, const QString& text)
    {
        const auto logText = [&] {
            QFile file(home + "/data/Nuvik.Vuvav/logs/qv.log");
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (!logText().contains(text) && std::chrono::steady_clock::now() < deadline)
            process.waitForReadyRead(100);
        return logText();
    }

    // Where the program puts its socket; the folder is made when missing.
    std::string socketPath() const
    {
        const std::string folder = m_root.path().toStdString() + "/run/qv-" + std::to_string(::getuid());
        std::filesystem::create_directories(folder);
        return folder + "/" + m_name;
    }

    // A socket bound to the program's name that never answers; -1 when it
    // cannot be bound.
    int holdTheNameWithoutAnswering() const
    {
        const std::string path = socketPath();
        const int foreign = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(foreign, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(foreign);
            return -1;
        }
        return foreign;
    }

    static std::optional<std::string> nextMessage(qv::SingleInstance& holder)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto message = holder.readMessage())
                return message;
            pollfd watch{holder.fd(), POLLIN, 0};
            ::poll(&watch, 1, 100);
        }
        return std::nullopt;
    }

    static bool isEmptyDir(const QString& path)
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }

    qv::test::QtScratchDir m_root;
    std::string m_name;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(StartupTest, SecondStartHandsOverAndEndsWithoutTraces)
{
    const QString firstArea = area("first");
    QProcess& first = start(firstArea);
    ASSERT_EQ(waitFor(first, "listening"), 1) << "the first instance did not start";

    const QString secondArea = area("second");
    QProcess& second = start(secondArea, {"some", "arguments"});
    expectQuickCleanExit(second);
    EXPECT_EQ(waitFor(first, R"(drained (\d+))"), 1);

    // The second start made no folder, no log and no temporary folder.
    EXPECT_TRUE(isEmptyDir(secondArea + "/data"));
    EXPECT_TRUE(isEmptyDir(secondArea + "/tmp"));
    // The first instance did make its own.
    EXPECT_TRUE(QDir(firstArea + "/data/Nuvik.Vuvav/logs").exists());
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StartupTest, ThreeQuickSecondStartsAreAllDrained)
{
    QProcess& first = start(area("first"));
    ASSERT_EQ(waitFor(first, "listening"), 1);
    const QString other = area("others");
    QProcess& a = start(other);
    QProcess& b = start(other, {"x"});
    QProcess& c = start(other);
    for (QProcess* second : {&a, &b, &c})
        expectQuickCleanExit(*second);
    EXPECT_EQ(waitFor(first, R"(drained (\d+))", 3), 3);
}

TEST_F(StartupTest, KilledFirstInstanceDoesNotBlockTheNextStart)
{
    QProcess& first = start(area("first"));
    ASSERT_EQ(waitFor(first, "listening"), 1);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(WaitMs));

    QProcess& next = start(area("next"));
    EXPECT_EQ(waitFor(next, "listening"), 1) << "the name stayed taken after the holder died";
}

TEST_F(StartupTest, SecondStartSendsTheExactMessage)
{
    // This test holds the name itself and plays the first instance.
    qv::SingleInstance holder(socketPath());
    ASSERT_EQ(holder.claimOrHandOver("unused"), qv::SingleInstance::Role::First);

    struct Case {
        QStringList arguments;
        std::string bytes;
    };
    const Case cases[] = {
        {{}, "s"},
        {{"x", "y z"}, "\"x\" \"y z\" "},
        {{"Привет"}, "\"Привет\" "},
    };
    for (const auto& c : cases) {
        QProcess& second = start(area("second"), c.arguments);
        EXPECT_EQ(nextMessage(holder), c.bytes); // reading it answers the waiting start
        expectQuickCleanExit(second);
        EXPECT_FALSE(holder.readMessage()) << "one start, one datagram";
    }
}

TEST_F(StartupTest, HolderThatIsNotQvNeverSilencesAStart)
{
    // Something else sits on the name and never answers.
    const int foreign = holdTheNameWithoutAnswering();
    ASSERT_GE(foreign, 0);

    const QString home = area("first");
    QProcess& first = start(home);
    EXPECT_EQ(waitFor(first, "does not answer as qv; starting without it"), 1);
    const QString log = waitForLog(first, home, "does not answer as qv");
    EXPECT_TRUE(log.contains("does not answer as qv")) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the program must start";
    ::close(foreign);
}

TEST_F(StartupTest, RealWiringStartsAndEndsInOrderOnTermination)
{
    const QString home = area("first");
    QProcess& first = start(home);
    ASSERT_EQ(waitFor(first, "listening"), 1);

    const auto tempFolders = [&] {
        return QDir(home + "/tmp").entryList({"*Nuvik*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    EXPECT_FALSE(tempFolders().isEmpty()) << "the running program keeps a private temporary folder";

    ASSERT_TRUE(askToEnd(first)) << "the program ended before it was asked to";
    ASSERT_TRUE(first.waitForFinished(WaitMs)) << "a termination request must end the program";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The shutdown ran: the private temporary folder is gone.
    EXPECT_TRUE(tempFolders().isEmpty());
}

TEST_F(StartupTest, EndingOneProgramLeavesTheTemporaryFolderOfAnotherRunningOne)
{
    // Something that never answers sits on the name, so two programs of one
    // instance name run side by side; a third has a name of its own. All three
    // share the system temporary folder.
    const int foreign = holdTheNameWithoutAnswering();
    ASSERT_GE(foreign, 0);

    const QString home = area("shared");
    const auto tempFolders = [&] {
        return QDir(home + "/tmp").entryList({"*Nuvik*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    QProcess& first = start(home);
    QProcess& twin = start(home);
    QProcess& other = start(home, {}, m_name + "-other");
    for (QProcess* process : {&first, &twin})
        ASSERT_EQ(waitFor(*process, "starting without it"), 1);
    ASSERT_EQ(waitFor(other, "listening"), 1);
    ASSERT_EQ(tempFolders().size(), 2) << tempFolders().join(" ").toStdString();

    const auto terminate = [](QProcess& process) {
        return askToEnd(process) && process.waitForFinished(WaitMs) && process.exitCode() == 0;
    };
    ASSERT_TRUE(terminate(other));
    EXPECT_EQ(tempFolders().size(), 1) << "the other instance removed its own folder only";
    ASSERT_TRUE(terminate(first));
    EXPECT_EQ(tempFolders().size(), 1) << "the twin still uses the shared folder";
    ASSERT_TRUE(terminate(twin));
    EXPECT_TRUE(tempFolders().isEmpty()) << "the last one to end removes it";
    ::close(foreign);
}
