/*
 * Tests TMainForm against FakeMainFormHost, whose recorders list the parts the form creates and
 * destroys, the sign-in forms it starts, the sounds and speech it gives, and the update settings
 * it reads and clears. The tests cover construction and shutdown order, signing out before
 * closing, buttons, shortcuts and Esc, the title and status bar, the friends list's signals, focus
 * and speech, and the helpers that remove a leftover installer, start an installer and name its
 * path. Focus and speech arrive through the event loop, so those tests need an active window and
 * wait with waitUntil.
 */
#include "app/client_update.h"
#include "app/lmain.h"
#include "support/qt_scratch_dir.h"

#include "fakes/main_form_hosts.h"
#include "support/loopback_http.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qvtest;

namespace {

using FakeHost = FakeMainFormHost;

using Parts = std::vector<std::string>;

// The next widget Tab reaches from w.
QWidget* nextTabStop(QWidget* w)
{
    // Follows the focus chain round from w and takes the first enabled widget that accepts Tab; if
    // the chain comes back to w, none was found and w is returned.
    for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled())
            return n;
    return w;
}

} // namespace

TEST(MainForm, CreationAndShutdownOrder)
{
    FakeHost host;
    {
        TMainForm form(host.roles());
        EXPECT_EQ(host.parts.created,
                  (Parts{"event_wait_thread", "system_language", "script_objects", "folders", "audio", "interface_list",
                         "notifications", "painter", "speech", "lang", "sounds", "recorder", "config", "sounds_volume",
                         "lang_init", "user", "main_interf", "request", "developer"}));
        EXPECT_EQ(form.size(), QSize(772, 610));
        EXPECT_TRUE(host.session.loginForms.empty());
        form.show();
        // A second show must not start a second sign-in form.
        form.show();
        EXPECT_EQ(host.session.loginForms, std::vector<bool>{false})
            << "the sign-in form starts on the first showing only";
        form.close();
        EXPECT_EQ(host.parts.destroyed, (Parts{"interfaces", "notifications", "request", "script_objects", "sounds",
                                               "speech", "lang", "user", "config", "recorder", "painter", "temp_folder",
                                               "interface_list", "message_queue", "developer"}));
    }
    // Still 15 after the destructor, so the shutdown done by close was not repeated.
    EXPECT_EQ(host.parts.destroyed.size(), 15u) << "the shutdown runs once";
}

TEST(MainForm, NoShutdownWhenNeverShown)
{
    FakeHost host;
    {
        // A form that was never shown destroys none of the host's parts.
        TMainForm form(host.roles());
    }
    EXPECT_TRUE(host.parts.destroyed.empty());
}

TEST(MainForm, ClosingWhileSignedInSignsOutFirst)
{
    FakeHost host;
    TMainForm form(host.roles());
    form.show();
    host.session.connected = true;
    host.session.state = ReadyState::Online;
    // While signed in, close hides the window and marks it closing but waits for the sign-out
    // before destroying anything.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.appClosing());
    EXPECT_TRUE(host.parts.destroyed.empty());
    form.close(); // a second request meanwhile
    EXPECT_EQ(host.voice.sound.played, std::vector<std::string>{"friend_offline.ogg"});
    EXPECT_EQ(host.voice.speaker.spoken, std::vector<std::string>{"_app_userstatus_offline"});
    // Each close request disconnects again, while the offline sound and announcement are given
    // only once.
    EXPECT_EQ(host.session.disconnects, 2);
    host.session.connected = false;
    form.RequestStatusChanged(UserPresence::Offline);
    // Two offline reports must still lead to one shutdown.
    form.RequestStatusChanged(UserPresence::Offline);
    // The shutdown runs through the event loop, so the test waits for it, then processes events
    // once more to catch any second run.
    EXPECT_TRUE(test::waitUntil([&] { return !host.parts.destroyed.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.parts.destroyed.size(), 15u);
}

TEST(MainForm, SignOutThatNeverEndsClosesAfterTheWait)
{
    FakeHost host;
    TMainForm form(host.roles());
    form.show();
    host.session.connected = true;
    // Still connecting when closing, so no offline announcement is made and the timer bounds the
    // wait.
    host.session.state = ReadyState::Connecting;
    form.close();
    EXPECT_TRUE(host.voice.speaker.spoken.empty()) << "not yet online: no offline announcement";
    ASSERT_TRUE(form.signOutTimer()->isActive());
    EXPECT_EQ(form.signOutTimer()->interval(), int(TMainForm::SignOutWait.count()));
    // Emitting timeout directly ends the wait without sleeping for SignOutWait.
    emit form.signOutTimer()->timeout({}); // the stepped clock reaches the limit
    EXPECT_EQ(host.parts.destroyed.size(), 15u);
}

TEST(MainForm, ButtonsActionsAndKeys)
{
    FakeHost host;
    TMainForm form(host.roles());
    form.show();
    EXPECT_EQ(form.bQuit->accessibleName(), QStringLiteral("_app_quit"));
    EXPECT_EQ(form.bHide->accessibleName(), QStringLiteral("_app_hide"));
    EXPECT_EQ(form.lvFriends->accessibleName(), QStringLiteral("_app_friends"));
    EXPECT_EQ(form.aShow->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    EXPECT_EQ(form.aQuit->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Q")), QKeySequence(QStringLiteral("Alt+F4"))}));
    EXPECT_EQ(nextTabStop(form.lvFriends), form.bQuit);
    EXPECT_EQ(nextTabStop(form.bQuit), form.bHide);
    // Enabling Cancel shows that Tab skips it because of its focus policy, not because it is
    // disabled.
    form.bCancel->setEnabled(true);
    EXPECT_NE(nextTabStop(form.bHide), form.bCancel) << "Cancel is not a tab stop";

    // Esc goes to exactly one button, chosen by what is enabled.
    struct Case {
        // The first three flags are passed to SetEnabledControls; esc is the button Esc is
        // expected to click.
        bool quit, hide, cancel;
        QPushButton* esc;
    };
    for (const Case c : {Case{true, false, false, form.bQuit}, Case{true, true, false, form.bHide},
                         Case{false, false, true, form.bCancel}}) {
        form.SetEnabledControls(c.quit, c.hide, c.cancel, true);
        int clicks = 0;
        auto conn = QObject::connect(c.esc, &QPushButton::clicked, [&] { ++clicks; });
        // Clicking Quit would trigger aQuit and close the form, so the link is cut for this case
        // and restored after the click.
        if (c.esc == form.bQuit) // quitting would end the test; count the click only
            QObject::disconnect(form.bQuit, &QPushButton::clicked, form.aQuit, &QAction::trigger);
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(clicks, 1);
        QObject::disconnect(conn);
        if (c.esc == form.bQuit)
            QObject::connect(form.bQuit, &QPushButton::clicked, form.aQuit, &QAction::trigger);
    }
    // Hiding by Esc says so, with the way back this session has (no X11
    // session here, no tray: a new start).
    EXPECT_EQ(host.voice.speaker.spoken, (std::vector<std::string>{"_app_hidden_show_by_start", "cancel"}));

    // Hiding makes aShow visible as the way back; triggering it shows the form and hides the
    // action again.
    QTest::keyClick(form.bHide, Qt::Key_Space);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.aShow->isVisible());
    form.aShow->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.aShow->isVisible());

    // Quit is enabled again so Space on it runs the full quit, which with no games closes at once.
    form.SetEnabledControls(true, true, false, true);
    QTest::keyClick(form.bQuit, Qt::Key_Space);
    EXPECT_TRUE(form.appClosing());
    EXPECT_FALSE(form.isVisible());
}

TEST(MainForm, TitleStatusBarAndLanguage)
{
    FakeHost host;
    host.voice.language.texts["_app_title"] = "Nuvik Vuvav";
    TMainForm form(host.roles());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nuvik Vuvav"));
    // Before signing in, the panels show "-" and ";".
    EXPECT_EQ(form.statusPanel(0), QStringLiteral("-"));
    EXPECT_EQ(form.statusPanel(1), QStringLiteral(";"));
    host.session.user = {1, "Ann", 105};
    host.session.facts.channelExists = true;
    host.session.facts.signedIn = true;
    host.session.facts.state = ReadyState::Online;
    host.session.facts.role = 1;
    host.session.facts.presence = UserPresence::Online;
    // A change marked true plays the gain sound and updates the panels; the runits panel shows the
    // new total, 110.
    form.doUserRunitsChange(110, 5, true);
    EXPECT_EQ(form.statusPanel(0), QStringLiteral("Ann"));
    EXPECT_EQ(form.statusPanel(1), QStringLiteral("_app_runits_of:110"));
    EXPECT_EQ(host.voice.sound.played, std::vector<std::string>{"ruplus.ogg"});
    form.doUserRunitsChange(100, -10, false);
    EXPECT_EQ(host.voice.sound.played.size(), 1u) << "a change from a reply header only updates the status bar";
    // The title is rebuilt from the host's facts: role 1, online.
    form.RequestStatusChanged(UserPresence::Online);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nuvik Vuvav - _app_userrole_user (_app_userstatus_online)"));
    host.voice.language.texts["_app_quit"] = "Beenden";
    // Re-reading texts sets both the caption and the accessible name of the buttons.
    form.SetTextControls();
    EXPECT_EQ(form.bQuit->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(form.bQuit->accessibleName(), QStringLiteral("Beenden"));
}

TEST(MainForm, FriendsListIsReadOnlyAndReportsByKeyboard)
{
    FakeHost host;
    TMainForm form(host.roles());
    form.show();
    // put takes an id, a caption and a status; the signals carry the id.
    form.friends().put("ann", "Ann", "online");
    form.friends().put("bob", "Bob", "away");
    std::vector<QString> selected, clicked;
    QObject::connect(&form, &TMainForm::friendSelected, [&](const QString& j) { selected.push_back(j); });
    QObject::connect(&form, &TMainForm::friendClicked, [&](const QString& j) { clicked.push_back(j); });
    // Setting the current row emits friendSelected for ann, Down emits it for bob, and only Return
    // emits friendClicked; F2 emits nothing.
    form.lvFriends->setCurrentIndex(form.friends().index(0, 0));
    QTest::keyClick(form.lvFriends, Qt::Key_Down);
    QTest::keyClick(form.lvFriends, Qt::Key_Return);
    QTest::keyClick(form.lvFriends, Qt::Key_F2);
    EXPECT_EQ(selected, (std::vector<QString>{"ann", "bob"}));
    EXPECT_EQ(clicked, std::vector<QString>{"bob"});
    EXPECT_EQ(form.friends().captionAt(1), QStringLiteral("Bob"));
    // The header is hidden, so only the rows are shown.
    EXPECT_TRUE(form.lvFriends->horizontalHeader()->isHidden());
}

TEST(MainForm, LeftoverInstallerIsOnlyDeletedInsideTheTemporaryFolder)
{
    test::QtScratchDir temp, elsewhere;
    // Creates a file holding one byte; true only if both open and write succeed.
    const auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const QString inside = temp.filePath("setup.exe");
    const QString outside = elsewhere.filePath("precious.txt");
    const QString link = temp.filePath("link");
    ASSERT_TRUE(touch(inside) && touch(outside));
    ASSERT_TRUE(QFile::link(outside, link));
    const std::string t = temp.path().toStdString();
    // Refused in turn: a file in another folder, a link inside temp that points out, a path that
    // climbs out of temp with "..", temp itself, and a missing file.
    EXPECT_FALSE(RemoveLeftoverInstaller(outside.toStdString(), t));
    EXPECT_FALSE(RemoveLeftoverInstaller(link.toStdString(), t));
    EXPECT_FALSE(RemoveLeftoverInstaller(t + "/../" + elsewhere.path().toStdString() + "/precious.txt", t));
    EXPECT_FALSE(RemoveLeftoverInstaller(temp.path().toStdString(), t));
    EXPECT_FALSE(RemoveLeftoverInstaller(t + "/missing.exe", t));
    EXPECT_TRUE(QFile::exists(outside));
    // Only a real file directly inside the temp folder is removed.
    EXPECT_TRUE(RemoveLeftoverInstaller(inside.toStdString(), t));
    EXPECT_FALSE(QFile::exists(inside));

    // At start-up the setting is cleared whatever it named.
    FakeHost host;
    host.updates.temp = t;
    // The stored setting names a file outside temp; construction clears the setting but must leave
    // that file in place.
    host.updates.deleteFile = outside.toStdString();
    TMainForm form(host.roles());
    EXPECT_TRUE(host.updates.deleteFileCleared);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(MainForm, WindowsInstallerIsRefusedAndNothingStarts)
{
    test::QtScratchDir temp;
    const QString exe = temp.filePath("setup");
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MZ\x90\x00 rest of a Windows program");
    f.close();
    // The file's head makes StartInstaller refuse it, and the error names Windows; a missing file
    // is not started either.
    const InstallerStart r = StartInstaller(exe.toStdString(), true, "/opt/qv/");
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find("Windows"), std::string::npos);
    EXPECT_FALSE(StartInstaller(temp.filePath("missing").toStdString(), false, "/opt/qv/").started);
    // The installer's name is appended to the folder, "/tmp/qv/" giving
    // "/tmp/qv/qv-update-installer".
    EXPECT_EQ(InstallerTarget("/tmp/qv/"), "/tmp/qv/qv-update-installer");
}

TEST(MainForm, HotKeyIsAbsentWithoutAnXServer)
{
    const QByteArray display = qgetenv("DISPLAY");
    // Without DISPLAY there is no X server to register the hot key with; the old value is put back
    // afterwards only if it had one.
    qunsetenv("DISPLAY");
    FakeHost host;
    TMainForm form(host.roles());
    EXPECT_FALSE(form.hotKeyRegistered());
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

TEST(MainForm, BringToFrontShowsAHiddenWindowAndRestoresAMinimisedOne)
{
    FakeHost host;
    TMainForm form(host.roles());
    ASSERT_FALSE(form.isVisible());
    // A form that was never shown is shown.
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
    form.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(form.isMinimized());
    // A minimised form is restored as well as shown.
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
}

// The sign-in form hides (Log in, Continue) with the focus in it: the focus
// must not pass through the empty friends list, which would be heard on the way.
TEST(MainForm, AFormThatHidesWithTheFocusDoesNotLandOnTheEmptyFriendsList)
{
    FakeHost host;
    TMainForm form(host.roles());
    // A panel inside the right panel holds the focus when it hides, as the comment above
    // describes.
    auto* panel = new QWidget(form.RightPanel);
    auto* edit = new QLineEdit(panel);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<QWidget*> focused;
    // Records every widget the focus moves to, so even a passing visit to the friends list would
    // be seen.
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged, &form,
                                        [&](QWidget*, QWidget* now) { focused.push_back(now); });

    edit->setFocus();
    panel->hide();
    EXPECT_EQ(std::ranges::count(focused, form.lvFriends), 0);
    EXPECT_NE(QApplication::focusWidget(), edit) << "keys must not go to a hidden edit";
    // After the hide the focus is on no visible edit, and Tab from there reaches the friends list.
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.lvFriends) << "Tab finds the list from there";

    // With friends in it the list takes the focus as before.
    panel->show();
    // With a friend in the list, hiding the focused panel moves the focus straight to the list.
    form.friends().put("ann", "Ann", "online");
    edit->setFocus();
    panel->hide();
    EXPECT_EQ(QApplication::focusWidget(), form.lvFriends);
    QObject::disconnect(watch);
}

// Our own voice says the friend under the cursor and the count: as the list
// takes the focus, and at every arrow key, also one that cannot move.
TEST(MainForm, TheFriendsListSaysTheFriendUnderTheCursor)
{
    FakeHost host;
    host.voice.language.texts["_app_out_of"] = "%d of %d";
    TMainForm form(host.roles());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<std::string>& spoken = host.voice.speaker.spoken;
    // Waits until the last thing spoken is text, since speech follows focus and keys through the
    // event loop.
    const auto says = [&](const std::string& text) {
        return test::waitUntil([&] { return !spoken.empty() && spoken.back() == text; });
    };

    // An empty list says that there is nothing to show.
    form.lvFriends->setFocus();
    EXPECT_TRUE(says("_app_no_data_to_show"));
    // The focus moves away first so that setting it on the list again is a new arrival that is
    // announced.
    form.bQuit->setFocus();
    form.friends().put("ann", "Ann", "Online");
    form.lvFriends->setCurrentIndex(form.friends().index(0, 0));
    form.lvFriends->setFocus();
    // Caption and status, then the fake text "%d of %d" filled with the row number and the count.
    EXPECT_TRUE(says("Ann Online, 1 of 1"));
    EXPECT_FALSE(host.voice.speaker.interrupts.back()) << "it follows the list's name";
    spoken.clear();
    // Down with one friend cannot move, yet the same friend is said again, this time interrupting.
    QTest::keyClick(form.lvFriends, Qt::Key_Down);
    EXPECT_TRUE(says("Ann Online, 1 of 1")) << "the only friend is said again";
    EXPECT_TRUE(host.voice.speaker.interrupts.back());
    form.friends().put("bob", "Bob", "Away");
    QTest::keyClick(form.lvFriends, Qt::Key_Down);
    EXPECT_TRUE(says("Bob Away, 2 of 2"));
    QTest::keyClick(form.lvFriends, Qt::Key_Up);
    EXPECT_TRUE(says("Ann Online, 1 of 2"));

    // A screen reader reads the rows itself: nothing doubles it.
    host.voice.reads = true;
    spoken.clear();
    QTest::keyClick(form.lvFriends, Qt::Key_Down);
    QApplication::processEvents();
    // Two rounds of events give any queued announcement the chance to be spoken before the list is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(spoken.empty());
}
