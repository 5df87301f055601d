// The main window's quit question, away step and client update, on a recording host.
#include "app/client_update.h"
#include "app/lmain.h"
#include "support/qt_scratch_dir.h"

#include "fakes/main_form_hosts.h"
#include "support/loopback_http.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv;
using namespace qvtest;

using Host = FakeMainFormHost;

// One running game makes quitting ask first; the fake language renders the count as ":1" after the
// question's key.
TEST(MainFormActions, QuitWithRunningGamesAsksFirst)
{
    Host host;
    host.games.games = 1;
    TMainForm form(host.roles());
    form.show();
    form.aQuitExecute();
    // The question waits in the form's message queue; nothing closes until it is answered.
    ASSERT_EQ(form.messages().waiting().size(), 1u);
    const TDataMessageForm& box = form.messages().waiting().front();
    EXPECT_EQ(box.Text, "_app_question_close_all_games:1");
    EXPECT_EQ(box.Buttons, (std::vector<std::string>{"_app_ok", "_app_cancel"}));
    EXPECT_EQ(box.MessageType, mtQuestion);
    EXPECT_FALSE(form.appClosing());

    // Index 1 is the second button, "_app_cancel".
    box.ResultMethod(1);
    EXPECT_TRUE(form.isVisible()) << "the second button keeps everything";
    EXPECT_EQ(host.games.gamesClosed, 0);
    // Index 0, "_app_ok", closes the games and hides the window.
    box.ResultMethod(0);
    EXPECT_EQ(host.games.gamesClosed, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(host.parts.destroyed.empty()) << "not connected: the shutdown runs at once";
}

// With no games running there is nothing to ask, so quitting marks the application closing and
// hides the window at once.
TEST(MainFormActions, QuitWithoutGamesClosesAtOnce)
{
    Host host;
    TMainForm form(host.roles());
    form.show();
    form.aQuitExecute();
    EXPECT_TRUE(form.appClosing());
    EXPECT_TRUE(form.messages().waiting().empty());
    EXPECT_FALSE(form.isVisible());
}

TEST(MainFormActions, AwayAtTheTablesAfterTenSecondsInTheBackground)
{
    Host host;
    // The manual clock lets the test step time, and EvrySecondTimer is called directly instead of
    // waiting for the timer to fire.
    ManualClock clock;
    TMainForm form(host.roles(), clock);
    form.show();
    EXPECT_FALSE(form.EvrySecond->isActive()) << "in front, nothing to count: the program is not woken";
    form.AppDeactivate();
    EXPECT_TRUE(form.EvrySecond->isActive());
    EXPECT_EQ(form.EvrySecond->interval(), 11'000) << "armed once, for the away step";
    // Exactly AwayAfter has passed; the away step needs strictly more, so nothing is reported yet
    // and the timer is re-armed at one second.
    clock.advance(TMainForm::AwayAfter);
    form.EvrySecondTimer();
    EXPECT_TRUE(host.games.away.empty()) << "ten seconds are not yet more than ten";
    EXPECT_EQ(form.EvrySecond->interval(), 1'000) << "armed again for the rest";
    clock.advance(std::chrono::seconds(1));
    // One second past AwayAfter reports away once and stops the timer.
    form.EvrySecondTimer();
    EXPECT_FALSE(form.EvrySecond->isActive()) << "the away step is done";
    // A further tick after the timer stopped must not report away a second time.
    form.EvrySecondTimer();
    EXPECT_EQ(host.games.away, std::vector<bool>{true}) << "once per stay in the background";
    // Returning to the front reports the end of the away state with false.
    form.AppActivate();
    EXPECT_EQ(host.games.away, (std::vector<bool>{true, false}));
    EXPECT_TRUE(form.appActive());
    // Back in front before the ten seconds: the count stops with the stay.
    form.AppDeactivate();
    form.AppActivate();
    EXPECT_FALSE(form.EvrySecond->isActive());
}

// Each test offers an update served by a TLS loopback server whose CA the host's policy trusts,
// and downloads into a scratch temp folder.
class ClientUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.updates.temp = m_temp.path().toStdString();
        host.updates.policy.caFile = server.caFile();
        // /setup serves the whole installer, /short only its first 10 bytes, /missing a 404.
        server.route("/setup", HttpReply(200, installer));
        server.route("/short", HttpReply(200, installer.substr(0, 10)));
        server.route("/missing", HttpReply(404, "no"));
    }

    // A negative size announces the installer's real length, 4004 bytes (a 4-byte head plus 4000
    // 'x'); any other value is announced as given.
    void offer(const std::string& path, bool silent = true, std::int64_t size = -1)
    {
        host.updates.offer = {true, silent, server.url(path), size < 0 ? std::int64_t(installer.size()) : size};
    }

    // Returns the message window's text only while the window exists and is visible, so an empty
    // string means no error was shown.
    std::string shownError(TMainForm& form) const
    {
        TMessForm* window = form.messages().window();
        return window && window->isVisible() ? window->text() : std::string();
    }

    // The explicit length 4 keeps the whole 4-byte head, whatever bytes it holds.
    const std::string installer = std::string("\x7f"
                                              "ELF",
                                              4)
                                  + std::string(4000, 'x');
    test::QtScratchDir m_temp;
    LoopbackHttpServer server{LoopbackHttpServer::Tls::On};
    Host host;
};

TEST_F(ClientUpdate, TheInstallerStartsAndTheWindowCloses)
{
    TMainForm form(host.roles());
    form.show();
    offer("/setup");
    EXPECT_TRUE(form.doUpdateClient());
    const std::string target = InstallerTarget(host.updates.temp);
    // The installer was started exactly once, from the path InstallerTarget gives for the temp
    // folder.
    EXPECT_EQ(host.updates.installers, (std::vector<std::pair<std::string, bool>>{{target, true}}));
    EXPECT_EQ(host.updates.startedInstaller, target) << "the next start removes it";
    EXPECT_FALSE(form.isVisible());
}

// Every case must fail before anything is started, show an error, keep the window open and leave
// no downloaded file.
TEST_F(ClientUpdate, FailuresStartNothingAndTellTheUser)
{
    struct Case {
        const char* name;
        std::string path;
        std::int64_t size;
        bool plainHttp;
    };
    const Case cases[] = {
        {"not found", "/missing", -1, false},
        {"not the announced size", "/short", -1, false},
        {"announced size differs", "/setup", 10, false},
        {"plain http", "/setup", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host per case keeps the recordings of one case out of the next; it shares the
        // temp folder and CA policy.
        Host local;
        local.updates.temp = host.updates.temp;
        local.updates.policy = host.updates.policy;
        TMainForm form(local.roles());
        form.show();
        local.updates.offer = {true, false, server.url(c.path), c.size < 0 ? std::int64_t(installer.size()) : c.size};
        // Replacing the first five characters, "https", with "http" turns the offer into a
        // plain-http address for the same server.
        if (c.plainHttp)
            local.updates.offer.url.replace(0, 5, "http");
        EXPECT_FALSE(form.doUpdateClient());
        EXPECT_TRUE(local.updates.installers.empty());
        EXPECT_TRUE(local.updates.startedInstaller.empty());
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(shownError(form).find("_app_error_failure"), std::string::npos);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(InstallerTarget(host.updates.temp))));
    }
}

TEST_F(ClientUpdate, AnInstallerThatCannotRunKeepsTheProgramRunning)
{
    TMainForm form(host.roles());
    form.show();
    offer("/setup", false);
    // The fake host reports a failed start with this message, which the user is shown.
    host.updates.installerStart = {false, "the installer is a Windows program and cannot run here"};
    EXPECT_FALSE(form.doUpdateClient());
    EXPECT_EQ(host.updates.installers.size(), 1u);
    EXPECT_TRUE(host.updates.startedInstaller.empty()) << "nothing to remove at the next start, nothing stored";
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(shownError(form).find("Windows program"), std::string::npos);
    // The downloaded installer is removed when it cannot be started.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(InstallerTarget(host.updates.temp))));
}

TEST_F(ClientUpdate, NoAnnouncedUpdateDoesNothing)
{
    TMainForm form(host.roles());
    // With no offer configured the form downloads nothing; the server counts no connection.
    EXPECT_FALSE(form.doUpdateClient());
    EXPECT_EQ(server.connections(), 0);
}
