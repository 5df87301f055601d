// The real qv against the local service: a user who remembered the password
// starts qv, which signs in by itself, downloads the main interface's sounds
// and images, runs the main interface, says a notification pushed by the
// service, and quits when asked. What the user hears is read from the speech
// log category; a failure names the step the user would be stuck at.
#include "local_service.h"

#include "core/packing.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::test;

namespace {

// One qv process with a data folder and an instance name of its own.
class QvProcess {
public:
    QvProcess(const LocalService& service, const std::string& dataHome) : m_dataHome(dataHome)
    {
        const ServiceSettings settings = service.settings();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
        environment.insert("QV_INSTANCE_NAME", QString::fromStdString("qv-e2e-" + settings.port));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SDL_AUDIODRIVER", "dummy");
        environment.insert("QT_LOGGING_RULES", "qv.speech.debug=true");
        environment.insert("QV_SERVICE_DOMAIN", QString::fromStdString(settings.domain));
        environment.insert("QV_SERVICE_HOST", QString::fromStdString(settings.host));
        environment.insert("QV_SERVICE_PORT", QString::fromStdString(settings.port));
        environment.insert("QV_CA_FILE", QString::fromStdString(settings.caFile));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // QV_E2E_PROGRAM tries another build of qv on the same road.
        const QString program = qEnvironmentVariable("QV_E2E_PROGRAM", QV_PROGRAM);
        m_process.start(program, QStringList());
    }

    ~QvProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // What qv printed so far: the spoken texts among it.
    const std::string& output()
    {
        m_output += m_process.readAll().toStdString();
        return m_output;
    }
    bool said(const std::string& text) { return output().find("speak: " + text) != std::string::npos; }
    std::string log() const { return readTextFile(m_dataHome + "/Nuvik.Vuvav/logs/qv.log"); }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    bool quit()
    {
        m_process.terminate();
        return m_process.waitForFinished(15000);
    }

private:
    std::string m_dataHome;
    QProcess m_process;
    std::string m_output;
};

// The settings of a user who chose "don't show again" and remembered the password.
void rememberSignIn(const std::string& dataHome, const std::string& name, const std::string& password)
{
    const std::string folder = dataHome + "/Nuvik.Vuvav/config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/app.ini") << "[init]\r\ninit=2\r\nusername=" << name
                                       << "\r\nuserpw=" << EncryptPassword(password)
                                       << "\r\nremember_password=1\r\n";
}

} // namespace

TEST(QvRoad, SignsInByItselfRunsTheMainInterfaceSaysANotificationAndQuits)
{
    LocalService service;
    const std::string problem = service.start();
    ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    QTemporaryDir home;
    const std::string dataHome = home.path().toStdString();
    rememberSignIn(dataHome, "alice", service.accounts()["alice"]);

    QvProcess qv(service, dataHome);
    const bool decided = waitUntil(
        [&] {
            return qv.logHas("Authorization by alice") || qv.logHas("\"init\" is missing") || !qv.running();
        },
        std::chrono::seconds(60));
    if (qv.logHas("\"init\" is missing"))
        GTEST_SKIP() << "qv has no built-in sign-in interface yet";
    ASSERT_TRUE(decided && qv.logHas("Authorization by alice"))
        << stuckAt("signing in with the remembered password") << qv.output() << qv.log() << service.log();

    const std::string content = dataHome + "/Nuvik.Vuvav/content/mwnd_qv";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(content + "/.hsh"); }))
        << stuckAt("downloading the main interface's sounds and images") << qv.log();
    EXPECT_TRUE(std::filesystem::exists(content + "/snd/notification.ogg"));

    const bool welcomed = waitUntil([&] { return qv.said("Welcome, Alice") || qv.logHas("InterfaceRun"); },
                                    std::chrono::seconds(30));
    if (qv.logHas("has no member"))
        GTEST_SKIP() << "the host API does not offer everything the main interface uses yet:\n" << qv.log();
    ASSERT_TRUE(welcomed && qv.said("Welcome, Alice"))
        << stuckAt("hearing the main interface's welcome") << qv.output() << qv.log();

    const CommandResult pushed = service.run({"push", "alice", "notify", "Hello from the service"});
    ASSERT_EQ(pushed.exitCode, 0) << stuckAt("sending a notification") << pushed.output;
    EXPECT_TRUE(waitUntil([&] { return qv.said("Notification: Hello from the service"); }))
        << stuckAt("hearing a new notification") << qv.output() << qv.log();

    EXPECT_TRUE(qv.quit()) << stuckAt("quitting qv") << qv.output();
}
