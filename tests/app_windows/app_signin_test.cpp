// The real application objects behind the main window sign in against the
// in-process fake XMPP server: the request thread over the real client sends
// the first request byte for byte, its reply fills the user record and the
// status bar, the main interface's package runs in the real engine, friends
// come from the roster, and closing signs out before the objects go.
#include "app/app_services.h"
#include "app/request_bridge.h"
#include "audio/speech/speech_backend.h"
#include "core/config_manager.h"
#include "core/files.h"
#include "core/glob.h"
#include "core/lang.h"
#include "core/packing.h"
#include "core/userinfo.h"
#include "engine/script.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "support/qt_scratch_dir.h"
#include "support/wait.h"
#include "support/xmpp_sign_in.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace qv {
namespace {

// What the screen reader was asked to say, kept across back ends.
struct SpokenLog {
    std::mutex mutex;
    std::vector<std::string> texts;

    std::vector<std::string> get()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
    bool has(const std::string& text) { return std::ranges::count(get(), text) > 0; }
};

class LoggingBackend : public speech::SpeechBackend {
public:
    explicit LoggingBackend(std::shared_ptr<SpokenLog> log)
        : m_log(std::move(log))
    { }
    void speak(const std::string& text) override
    {
        std::lock_guard lock(m_log->mutex);
        m_log->texts.push_back(text);
    }
    void cancel() override { }

private:
    std::shared_ptr<SpokenLog> m_log;
};

struct ReaderRuns : speech::ReaderProbe {
    bool readerRunning() override { return true; }
};

// A variable set for one case; the case's end puts back what was there, so
// later cases in the same process do not inherit a removed folder.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

class AppSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test certificates outlive this case's folders.
        test::goodIdentity();
        m_variables.push_back(std::make_unique<ScopedVariable>("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8()));
        m_variables.push_back(std::make_unique<ScopedVariable>("TMPDIR", (m_home.path() + "/tmp").toUtf8()));
        m_variables.push_back(std::make_unique<ScopedVariable>("SDL_AUDIODRIVER", "dummy"));
        QDir().mkpath(m_home.path() + "/data");
        QDir().mkpath(m_home.path() + "/tmp");
        AppClosing = false;
        LangUnitInit();
        m_settings.domain = "qv.test";
        m_settings.host = "127.0.0.1";
        m_settings.port = std::to_string(m_fake.port());
        m_settings.caFile = test::sharedPki().caFile();
    }

    void TearDown() override
    {
        m_fake.finish(std::chrono::milliseconds(100));
        AppClosing = false;
        Dirs = TDirs{};
        m_variables.clear();
    }

    // The services with a screen reader that writes into spoken.
    void useRecordedSpeech(AppServices& services)
    {
        services.setSpeechParts([log = spoken] {
            ScreenReaderParts parts;
            parts.makeReaderBackend = [log] { return std::make_unique<LoggingBackend>(log); };
            parts.makeOwnVoice = [log] { return std::make_unique<LoggingBackend>(log); };
            parts.probe = std::make_unique<ReaderRuns>();
            return parts;
        });
    }

    test::QtScratchDir m_home;
    std::vector<std::unique_ptr<ScopedVariable>> m_variables;
    std::shared_ptr<SpokenLog> spoken = std::make_shared<SpokenLog>();
    ServiceSettings m_settings;
    test::FakeXmppServer m_fake;
};

// A loopback port that was free a moment ago and has no listener now.
int unusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// How many connection errors the log holds: one per failed attempt.
std::size_t connectionErrorsLogged()
{
    const std::string log = readFile(Dirs.Logs + "/qv.log");
    std::size_t n = 0;
    for (auto at = log.find("Connection error"); at != std::string::npos; at = log.find("Connection error", at + 1))
        ++n;
    return n;
}

TEST_F(AppSignIn, SignsInFetchesTheMainInterfaceAndSignsOutOnClose)
{
    std::string envelope, tablesRequest, friendRequest;
    test::scriptSignIn(m_fake);
    m_fake.send("<presence from='bob@qv.test/nuvikspace'><show>chat</show><status>#</status></presence>")
        .answerRequest([&](const std::string&, const std::string& payload) {
            envelope = UnpackText(payload);
            return PackText("$id$=17\r\n$nm$= alice \r\n$lr$=5\r\n$ru$=105\r\n[INTERF_BEGIN]\r\nmain.pas=1\r\n"
                            "begin end.\r\n[INTERF_END]");
        })
        .answerRequest([&](const std::string&, const std::string& payload) {
            tablesRequest = UnpackText(payload);
            return PackText("no");
        })
        .answerRequest([&](const std::string&, const std::string& payload) {
            friendRequest = UnpackText(payload);
            return PackText("+carol");
        })
        .expectClosed();
    m_fake.start();

    AppServices services(m_settings);
    useRecordedSpeech(services);
    TMainForm form(services.formHost());
    form.show();
    ASSERT_NE(services.bridge(), nullptr);
    services.bridge()->Login("alice", "secret");

    ASSERT_TRUE(test::waitUntil([&] { return services.user() && services.user()->ID == 17; })) << m_fake.report();
    EXPECT_EQ(envelope.substr(0, envelope.find("\r\nget\r\n*\r\n")), "en\r\ninterf\r\nmwnd/qv\r\n0.0.0.168.win64R");
    EXPECT_NE(envelope.find("\r\nwin64\r\n0.0.0.168\r\n"), std::string::npos) << envelope;
    EXPECT_EQ(services.user()->name, "alice");
    EXPECT_TRUE(services.user()->LoggedIn());
    EXPECT_EQ(form.statusPanel(0).toStdString(), "alice");
    EXPECT_EQ(services.bridge()->GetReadyState(), ReadyState::Online);
    // Right after signing in, the main interface asks which of the user's table games still run.
    ASSERT_TRUE(test::waitUntil([&] { return !tablesRequest.empty(); })) << m_fake.report();
    EXPECT_NE(tablesRequest.find("\r\nmwnd/qv\r\n"), std::string::npos) << tablesRequest;
    EXPECT_NE(tablesRequest.find("\r\ncheckmytabgams\r\n"), std::string::npos) << tablesRequest;
    ASSERT_TRUE(services.screenReader()->waitIdle());
    EXPECT_TRUE(spoken->has("Connecting"));
    EXPECT_TRUE(spoken->has("Log in"));

    // Bob's presence arrived before the sign-in reply; the list shows him once the user is known.
    ASSERT_TRUE(test::waitUntil([&] { return form.friends().find("bob") >= 0; }));
    EXPECT_EQ(form.friends().captionAt(form.friends().find("bob")).toStdString(), "Bob");
    EXPECT_EQ(form.friends().statusAt(form.friends().find("bob")).toStdString(), "Online");

    TCustomInterf* main = services.mainInterf();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(test::waitUntil([&] {
        return main->state() == InterfaceState::Executed || main->state() == InterfaceState::Running;
    })) << int(main->state());
    // Its runs, and those of every program the application makes (dialogs, table
    // games), are watched by the application's watch: a slow step stops at the deadline.
    ASSERT_NE(main->program().engineScript(), nullptr);
    EXPECT_EQ(main->program().engineScript()->limits().watch, &services.programs().budgetWatch());
    EXPECT_EQ(services.programs().createProgram()->engineScript()->limits().watch, &services.programs().budgetWatch());

    // The main interface's script hears when the window's controls change.
    ASSERT_NE(main->rootPanel(), nullptr);
    std::vector<EventArgs> enableChanges;
    main->rootPanel()->setEvent(SelfEvent::EnableChanged,
                                EventHandler([&](EventArgs& args) { enableChanges.push_back(args); }));
    services.windows().setEnabledControls(true, true, false, true);
    ASSERT_EQ(enableChanges.size(), 1u);
    const EventArgs expected{static_cast<TScriptObject*>(main->rootPanel()), true};
    EXPECT_EQ(enableChanges[0], expected) << "the panel as sender, then the flag";
    EXPECT_TRUE(form.aHide->isEnabled());

    // A friend queued for adding goes out through the pump; the answer reaches the main interface's handler.
    std::vector<std::string> added;
    services.bridge()->onFriendAdded = [&](const std::string& name) { added.push_back(name); };
    services.bridge()->request().QueueFriend("+carol@qv.test");
    ASSERT_TRUE(test::waitUntil([&] { return !added.empty(); })) << m_fake.report();
    EXPECT_EQ(added, std::vector<std::string>{"carol"});
    EXPECT_NE(friendRequest.find("\r\nfriend\r\n"), std::string::npos) << friendRequest;
    EXPECT_NE(friendRequest.find("\r\n+\r\ncarol\r\n"), std::string::npos) << friendRequest;

    form.close();
    EXPECT_TRUE(form.appClosing());
    ASSERT_TRUE(services.screenReader()->waitIdle());
    EXPECT_EQ(spoken->get().back(), "Offline") << "closing while signed in says goodbye";
    EXPECT_TRUE(test::waitUntil([&] { return services.bridge() == nullptr; })) << "the shutdown runs once signed out";
    EXPECT_TRUE(m_fake.finish()) << m_fake.report();
}

// The account name signs in lower-cased, with the friends list in the keyboard
// focus; runits from a reply header reach the status bar without a word; an
// offline friend seen on the web site is listed as such.
TEST_F(AppSignIn, SignInConformance)
{
    scriptSignIn(m_fake);
    std::atomic<bool> tablesAsked{false};
    m_fake
        .answerRequest([&](const std::string&, const std::string&) {
            return PackText("$id$=17\r\n$nm$=alice\r\n$lr$=5\r\n$ru$=105\r\n[INTERF_BEGIN]\r\nmain.pas=1\r\n"
                            "begin end.\r\n[INTERF_END]");
        })
        .answerRequest([&](const std::string&, const std::string&) {
            tablesAsked = true;
            return PackText("no");
        })
        .expectClosed();
    m_fake.start();

    AppServices services(m_settings);
    useRecordedSpeech(services);
    TMainForm form(services.formHost());
    form.show();
    form.activateWindow();
    ASSERT_NE(services.bridge(), nullptr);
    services.bridge()->Login("Alice", "secret");
    EXPECT_TRUE(test::waitUntil([&] { return form.lvFriends->hasFocus(); }));
    EXPECT_EQ(services.bridge()->xmpp().JabberID(), "alice@qv.test");
    EXPECT_EQ(services.bridge()->GetPassword(), "secret");

    ASSERT_TRUE(test::waitUntil([&] { return services.user() && services.user()->ID == 17; })) << m_fake.report();
    EXPECT_EQ(services.user()->Runits(), 105);
    EXPECT_EQ(form.statusPanel(1).toStdString(), "105 runits");
    ASSERT_TRUE(services.screenReader()->waitIdle());
    for (const std::string& text : spoken->get())
        EXPECT_EQ(text.find("You now have"), std::string::npos) << text;

    EXPECT_LT(form.friends().find("bob"), 0) << "a mutual friend who is offline is not listed";
    services.bridge()->PresenceOnSite("nobody@qv.test");
    services.bridge()->PresenceOnSite("bob@qv.test");
    ASSERT_GE(form.friends().find("bob"), 0);
    EXPECT_EQ(form.friends().statusAt(form.friends().find("bob")).toStdString(), "On the website");
    EXPECT_EQ(services.bridge()->xmpp().RosterList().Count(), 1);
    // The main interface, once it runs, asks which of the user's table games still run.
    ASSERT_TRUE(test::waitUntil([&] { return tablesAsked.load(); })) << m_fake.report();

    form.close();
    EXPECT_TRUE(test::waitUntil([&] { return services.bridge() == nullptr; }));
    EXPECT_TRUE(m_fake.finish()) << m_fake.report();
}

// A handler of the main interface whose every turn searches a long text is
// stopped by the application's budget watch soon after its deadline. Read
// every 65,536 steps only, the clock would let it run thousands of turns
// (each a search): the loop raises its own error after 5,000.
TEST_F(AppSignIn, ASlowLoopOfTheMainInterfaceStopsAtItsDeadline)
{
    test::scriptSignIn(m_fake);
    m_fake
        .answerRequest([&](const std::string&, const std::string&) {
            return PackText("$id$=17\r\n$nm$=alice\r\n$lr$=5\r\n$ru$=105\r\n[INTERF_BEGIN]\r\nmain.pas=1\r\n"
                            "procedure Search; var s: string; n, turns: Integer; "
                            "begin s := StringOfChar('a', 1000000) + 'b'; turns := 0; "
                            "while True do begin n := Pos('ab', s); turns := turns + 1; "
                            "if turns > 5000 then raise Exception.Create('ran on'); end; "
                            "end; begin end.\r\n[INTERF_END]");
        })
        .answerRequest([&](const std::string&, const std::string&) { return PackText("no"); })
        .expectClosed();
    m_fake.start();

    AppServices services(m_settings);
    useRecordedSpeech(services);
    TMainForm form(services.formHost());
    form.show();
    services.bridge()->Login("alice", "secret");
    ASSERT_TRUE(test::waitUntil([&] {
        TCustomInterf* main = services.mainInterf();
        return main && (main->state() == InterfaceState::Executed || main->state() == InterfaceState::Running);
    })) << m_fake.report();
    engine::TfsScript& script = *services.mainInterf()->program().engineScript();
    script.limits().maxCpuMilliseconds = 100;
    std::string error;
    try {
        script.call("Search", {});
    } catch (const engine::ScriptError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("the script ran too long (more than 100 ms of processor time)"), std::string::npos) << error;

    form.close();
    EXPECT_TRUE(test::waitUntil([&] { return services.bridge() == nullptr; }));
    EXPECT_TRUE(m_fake.finish()) << m_fake.report();
}

TEST_F(AppSignIn, AWrongPasswordStopsAndIsTold)
{
    test::scriptUpToSasl(m_fake)
        .expectThat("auth", [](const std::string& s) { return s.starts_with("<auth"); })
        .send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>")
        .expectClosed();
    m_fake.start();

    AppServices services(m_settings);
    TMainForm form(services.formHost());
    form.show();
    services.bridge()->Login("alice", "wrong");
    ASSERT_TRUE(test::waitUntil([&] { return form.messages().window() && form.messages().window()->isVisible(); }))
        << m_fake.report();
    EXPECT_EQ(form.messages().window()->text(), "Wrong user name or password")
        << m_fake.report() << readFile(Dirs.Logs + "/qv.log");
    EXPECT_FALSE(services.bridge()->request().reconnectWanted());
    EXPECT_TRUE(form.aQuit->isEnabled());
    EXPECT_FALSE(form.isEnabled()) << "the message box holds the window until it is answered";
}

TEST_F(AppSignIn, ALostServerIsRetriedWithBackOffAndToldOnce)
{
    // A port nobody listens on: every attempt is refused at once.
    const int port = unusedPort();
    ASSERT_GT(port, 0);
    m_settings.port = std::to_string(port);

    AppServices services(m_settings);
    TMainForm form(services.formHost());
    form.show();
    services.bridge()->Login("alice", "secret");
    ASSERT_TRUE(test::waitUntil([&] { return connectionErrorsLogged() >= 2; }, std::chrono::seconds(20)))
        << "the client retries after its back-off: " << readFile(Dirs.Logs + "/qv.log");
    EXPECT_TRUE(services.bridge()->request().reconnectWanted()) << "a held-back login keeps the retry wanted";
    ASSERT_NE(form.messages().window(), nullptr);
    EXPECT_EQ(form.messages().window()->text(), "Connection error");
    EXPECT_TRUE(form.messages().waiting().empty()) << "the retries are quiet";
    EXPECT_TRUE(form.bCancel->isEnabled() || !form.isEnabled());
}

// Cancel while the service cannot be reached: the retries stop, the
// connection is down, and the line says what happened.
TEST_F(AppSignIn, CancelEndsASignInThatCannotReachTheService)
{
    const int port = unusedPort();
    ASSERT_GT(port, 0);
    m_settings.port = std::to_string(port);

    AppServices services(m_settings);
    useRecordedSpeech(services);
    TMainForm form(services.formHost());
    form.show();
    services.bridge()->Login("alice", "secret");
    // Retries go on behind the message box; Escape is Cancel once it is answered.
    ASSERT_TRUE(test::waitUntil([&] { return connectionErrorsLogged() >= 2; }, std::chrono::seconds(20)));
    ASSERT_TRUE(form.messages().window());
    form.messages().window()->close();
    ASSERT_TRUE(test::waitUntil([&] { return form.isEnabled(); }));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(services.bridge()->request().reconnectWanted());
    EXPECT_FALSE(services.bridge()->status().reconnectWanted());
    EXPECT_EQ(services.bridge()->GetReadyState(), ReadyState::Offline);
    EXPECT_FALSE(form.bCancel->isEnabled());
    EXPECT_TRUE(form.aQuit->isEnabled());
    EXPECT_TRUE(readFile(Dirs.Logs + "/qv.log").find("Signing in cancelled") != std::string::npos);
    EXPECT_TRUE(test::waitUntil([&] { return spoken->has("Signing in was cancelled."); }));
    EXPECT_FALSE(spoken->has("cancel"));
    EXPECT_FALSE(services.bridge()->CancelSignIn()) << "nothing is left to cancel";
}

// Cancel while the service has taken the connection but not yet answered the
// sign-in: the connection closes and the request goes with it, so its late
// failure cannot start the retries again.
TEST_F(AppSignIn, CancelWhileTheSignInIsAnsweredClosesAndForgetsTheRequest)
{
    test::scriptSignIn(m_fake)
        .expectThat("the sign-in request", [](const std::string& s) { return s.starts_with("<iq"); })
        .expectClosed();
    m_fake.start();

    AppServices services(m_settings);
    TMainForm form(services.formHost());
    form.show();
    services.bridge()->Login("alice", "secret");
    ASSERT_TRUE(test::waitUntil([&] { return !services.bridge()->request().sentRequests().empty(); }))
        << m_fake.report();
    form.bCancelClick();
    EXPECT_TRUE(m_fake.finish()) << m_fake.report();
    EXPECT_TRUE(services.bridge()->request().sentRequests().empty());
    EXPECT_FALSE(services.bridge()->request().reconnectWanted());
    EXPECT_FALSE(services.bridge()->CancelSignIn());
}

TEST_F(AppSignIn, TheAccountBlockedAnswerOpensTheContactPageAndSignsOut)
{
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        AppServices services(m_settings);
        std::vector<std::string> opened;
        services.setLauncher([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        TMainForm form(services.formHost());
        form.show();
        services.bridge()->Login("alice", "secret");
        services.session().blockedMessageResult(button);
        EXPECT_EQ(opened,
                  button == 0 ? std::vector<std::string>{"https://qv.test/contact-us"} : std::vector<std::string>{});
        EXPECT_FALSE(services.bridge()->request().reconnectWanted()) << "signed out: no new attempt";
        form.close();
    }
}

TEST_F(AppSignIn, TheSettingsAreLoadedAndTheLeftOverInstallerGoesOnlyFromTheTemporaryFolder)
{
    const TTempFolderUse folders = InitFolders(); // the same folders the application will find
    const std::string installer = Dirs.Temp + "/qv-update-installer";
    const std::string precious = m_home.path().toStdString() + "/precious";
    for (const std::string& path : {installer, precious}) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const auto writeSettings = [&](const std::string& deleteFile) {
        QFile ini(QString::fromStdString(Dirs.Data + "/config/app.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[init]\r\ndeletefile=" + deleteFile + "\r\naudiodevice_out_volume=0.5\r\n").c_str());
    };
    for (const std::string& named : {precious, installer}) {
        SCOPED_TRACE(named);
        writeSettings(named);
        AppServices services(m_settings);
        TMainForm form(services.formHost());
        EXPECT_EQ(services.initText("deletefile"), "") << "the setting is cleared whatever it named";
        EXPECT_DOUBLE_EQ(services.initParam("audiodevice_out_volume")->AsFloat(), 0.5);
        EXPECT_EQ(readFile(Dirs.Data + "/config/app.ini").find(named), std::string::npos) << "and saved";
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(precious))) << "only the temporary folder is cleaned";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(installer)));
}

TEST_F(AppSignIn, AWindowThatNeverShowedLeavesTheServicesInOrder)
{
    AppServices services(m_settings);
    {
        TMainForm form(services.formHost());
        services.bridge()->Login("alice", "secret");
        ASSERT_NE(services.mainInterf(), nullptr);
    }
    EXPECT_EQ(services.bridge(), nullptr);
    EXPECT_EQ(services.mainInterf(), nullptr);
    EXPECT_EQ(services.form(), nullptr);
}

// The cases run in one process: a case's folders must not outlive it in the
// environment of the cases after it.
TEST(AppSignInCases, PutTheEnvironmentBackAfterEachCase)
{
    struct OneCase : AppSignIn {
        void TestBody() override { }
        void run()
        {
            const QByteArray before = qgetenv("TMPDIR");
            SetUp();
            EXPECT_NE(qgetenv("TMPDIR"), before);
            TearDown();
        }
    };
    // A folder that exists, written in a form of its own.
    const QByteArray before = QDir::tempPath().toUtf8() + "/.";
    const ScopedVariable variable("TMPDIR", before);
    const bool audioDriverSet = qEnvironmentVariableIsSet("SDL_AUDIODRIVER");
    {
        OneCase one;
        one.run();
    }
    EXPECT_EQ(qgetenv("TMPDIR"), before);
    EXPECT_EQ(qEnvironmentVariableIsSet("SDL_AUDIODRIVER"), audioDriverSet);
}

} // namespace
} // namespace qv
