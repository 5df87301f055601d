/*
 * Drives ConnectionStatus through the calls the client makes during a sign-in (request, attempt
 * start, ready-state changes, login and errors) and checks what it tells its host, speech and
 * sounds. FakeHost answers the state queries from plain flags and records every callback: each
 * control pattern as a four-character string, the shown errors, a failure count, sent presences
 * and the last status. The fixture builds one ConnectionStatus from the fake host and the
 * recording language, sound and speech fakes. Its signIn and online helpers replay the two fixed
 * call orders most tests start from. FakeLang returns each key unchanged unless a text was set, so
 * expectations compare against message keys.
 */
#include "app/connection_status.h"

#include "fakes/main_form_hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace qv;
using namespace qvtest;

namespace {

class FakeHost : public ConnectionHost {
public:
    // The four flags answer the matching queries. The defaults describe a signed-in user who is
    // not invisible, with the main interface showing and the app not closing.
    bool closing = false, signedIn = true, invisible = false, showing = true;
    std::vector<std::string> errors, controls;
    std::vector<std::pair<UserPresence, std::string>> sent;
    int failures = 0;
    UserPresence lastStatus = UserPresence::Offline;

    bool appClosing() const override { return closing; }
    bool userSignedIn() const override { return signedIn; }
    bool userInvisible() const override { return invisible; }
    bool mainInterfaceShowing() const override { return showing; }
    void setEnabledControls(bool q, bool h, bool c, bool e) override
    {
        // Encodes each call as one string such as "Q-C-", a letter where the flag is true and a
        // dash where it is false, so tests can compare whole sequences of control states.
        controls.push_back(std::string() + (q ? 'Q' : '-') + (h ? 'H' : '-') + (c ? 'C' : '-') + (e ? 'E' : '-'));
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    void fireFailure() override { ++failures; }
    void sendPresence(UserPresence p, const std::string& statusText) override { sent.emplace_back(p, statusText); }
    void statusChanged(UserPresence p) override { lastStatus = p; }
};

class ConnectionStatusTest : public ::testing::Test {
protected:
    FakeHost host;
    FakeLang lang;
    FakeSounds sounds;
    FakeSpeech speech;
    // Declared after the four fakes it is built from, because members are constructed in
    // declaration order.
    ConnectionStatus status{host, lang, sounds, speech};

    // The start of every sign-in: the request, then the first attempt. Tests call attemptStarted
    // again for each retry.
    void signIn()
    {
        status.signInRequested();
        status.attemptStarted();
    }
    // Reaches the online state the way the client reports it: the ready state turns Online while
    // presence is still Offline, then the login brings Online presence.
    void online()
    {
        status.XmppReadyState(ReadyState::Online, UserPresence::Offline);
        status.XmppLogin(UserPresence::Online);
    }
};

} // namespace

// Two Connecting reports in a row still give one spoken _app_connect, and the online helper adds
// _app_authorize. The pattern "--C-" is set twice along the way, no reconnection is counted, and
// nothing is sent.
TEST_F(ConnectionStatusTest, SignInIsSpokenOnceAndControlsFollow)
{
    signIn();
    status.XmppReadyState(ReadyState::Connecting, UserPresence::Offline);
    status.XmppReadyState(ReadyState::Connecting, UserPresence::Offline);
    online();
    EXPECT_EQ(speech.spoken, (std::vector<std::string>{"_app_connect", "_app_authorize"}));
    EXPECT_EQ(host.controls, (std::vector<std::string>{"--C-", "--C-"}));
    EXPECT_EQ(status.reconnectCount(), 0);
    EXPECT_EQ(host.lastStatus, UserPresence::Online);
    EXPECT_TRUE(host.sent.empty()) << "offline to online is announced by the client itself";
}

// Three SetStatus calls and two resends give three sent presences. Wait goes out marked "#" while
// visible; Play goes out marked "@" once the host reports invisible, and the resend repeats it.
// After closing begins, neither Away nor its resend is sent, yet status() still becomes Away.
TEST_F(ConnectionStatusTest, OwnPresenceIsSentWithTheCapMark)
{
    signIn();
    online();
    status.SetStatus(UserPresence::Wait);
    host.invisible = true;
    status.SetStatus(UserPresence::Play);
    status.ResendPresence();
    host.closing = true;
    status.SetStatus(UserPresence::Away);
    status.ResendPresence();
    const std::vector<std::pair<UserPresence, std::string>> expected = {
        {UserPresence::Wait, "#"}, {UserPresence::Play, "@"}, {UserPresence::Play, "@"}};
    EXPECT_EQ(host.sent, expected);
    EXPECT_EQ(status.status(), UserPresence::Away);
}

TEST_F(ConnectionStatusTest, ErrorsDecideReconnectionAndMessages)
{
    // Each row gives an error code and text, whether a reconnection must follow, and the single
    // message expected, where an empty message means that no error may be shown at all.
    struct Case {
        const char* name;
        int code;
        std::string text;
        bool reconnect;
        std::string message; // in an established session
    };
    const Case cases[] = {
        {"wrong password", 0, "not-authorized", false, "_app_error_invalid_username_or_password"},
        {"empty password", SaslFailureCode, "malformed-request", false, "_app_error_invalid_username_or_password"},
        {"locked account", SaslFailureCode, "account-disabled", false, "_app_error_invalid_username_or_password"},
        {"refusal without a reason", SaslFailureCode, "", false, "_app_error_invalid_username_or_password"},
        {"signed in elsewhere", 0, "conflict", false, "_app_error_conflict_authorization"},
        {"stream time-out", 0, "connection-timeout", false, "connection-timeout"},
        {"invalid xml", 0, "invalid-xml", true, ""},
        {"reset", ECONNRESET, "Connection reset by peer", true, ""},
        {"broken pipe", EPIPE, "Broken pipe", true, ""},
        {"old reset number", 10054, "reset", true, ""},
        {"unknown host condition", 0, "host-unknown", true, "host-unknown"},
        {"certificate", TlsFailureCode, "certificate verify failed", false,
         "_app_error_ssl_connection\ncertificate verify failed"},
    };
    // The fixture is shared across rows, so the recorded errors and failures are cleared and each
    // row runs its own sign-in and login first. A reconnecting row expects no failure and a pause
    // of 100; a final row expects exactly one failure and a pause of 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.errors.clear();
        host.failures = 0;
        signIn();
        online();
        status.XmppError(c.code, c.text);
        EXPECT_EQ(status.reconnectWanted(), c.reconnect);
        EXPECT_EQ(host.failures, c.reconnect ? 0 : 1);
        EXPECT_EQ(status.pause(), c.reconnect ? 100 : 0);
        EXPECT_EQ(host.errors, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// A refused connection in the first attempt of a sign-in shows _app_error_connection once. The
// later refusal and host-unknown error in the retries add nothing, and the controls end as "Q-C-".
TEST_F(ConnectionStatusTest, FirstFailureOfASignInIsToldOnceThenRetriesAreQuiet)
{
    signIn();
    status.XmppReadyState(ReadyState::Connecting, UserPresence::Offline);
    status.XmppError(ECONNREFUSED, "Connection refused");
    EXPECT_EQ(host.errors, std::vector<std::string>{"_app_error_connection"});
    status.attemptStarted();
    status.XmppError(ECONNREFUSED, "Connection refused");
    status.attemptStarted();
    status.XmppError(0, "host-unknown");
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.controls.back(), "Q-C-");
}

// A refusal in the middle of a sign-in's retries (the first attempts were
// lost connections) is told even though retries are otherwise quiet.
TEST_F(ConnectionStatusTest, AnyRefusedSignInIsToldOnceAndEndsTheRetries)
{
    signIn();
    status.XmppError(ECONNREFUSED, "Connection refused");
    status.attemptStarted();
    status.attemptStarted();
    // A SASL failure arrives after two attempt starts. It turns reconnection off, fires one
    // failure, shows the credentials message and leaves the controls at "Q--E".
    status.XmppError(SaslFailureCode, "temporary-auth-failure");
    EXPECT_FALSE(status.reconnectWanted());
    EXPECT_EQ(host.failures, 1);
    EXPECT_EQ(host.errors.back(), "_app_error_invalid_username_or_password");
    EXPECT_EQ(host.controls.back(), "Q--E");
}

// With the main interface hidden, the refusal still fires its failure, but no error text reaches
// the host.
TEST_F(ConnectionStatusTest, NoMessageWhileTheMainInterfaceIsHidden)
{
    host.showing = false;
    signIn();
    status.XmppError(0, "not-authorized");
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.failures, 1);
}

TEST_F(ConnectionStatusTest, LostSessionWithoutReconnectionIsAnnounced)
{
    signIn();
    online();
    // Reconnection is switched off before the loss. The second Offline report must add no second
    // sound, and the controls fall to "Q---".
    status.setReconnectWanted(false);
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"friend_offline.ogg"});
    EXPECT_EQ(speech.spoken.back(), "_app_userstatus_offline");
    EXPECT_EQ(host.controls.back(), "Q---");
}

// A frozen or killed service: the loss is told when it is noticed, also with
// a table's window in front, once however the socket's states follow; the
// attempts to sign in again are quiet; a later loss is told again.
TEST_F(ConnectionStatusTest, ALostConnectionIsToldOnceWhenNoticed)
{
    // Counts only the spoken offline announcements, since other speech may come between them.
    const auto told = [this] {
        return std::count(speech.spoken.begin(), speech.spoken.end(), "_app_userstatus_offline");
    };
    signIn();
    online();
    host.showing = false;
    // Offline, Disconnecting, Offline and a ping-timeout error must all count as one loss.
    // Reconnection stays wanted, and no error text is shown.
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    status.XmppReadyState(ReadyState::Disconnecting, UserPresence::Offline);
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    status.XmppError(114, "ping-timeout");
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"friend_offline.ogg"});
    EXPECT_TRUE(status.reconnectWanted());
    EXPECT_TRUE(host.errors.empty()) << "the lost line itself is no error to show";

    host.signedIn = false; // the user record is cleared until signed in again
    // Three full retry rounds, each with a start, Connecting, Offline and a refusal, run while the
    // host reports no signed-in user. The count must stay at one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        status.attemptStarted();
        status.XmppReadyState(ReadyState::Connecting, UserPresence::Offline);
        status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
        status.XmppError(ECONNREFUSED, "Connection refused");
    }
    EXPECT_EQ(told(), 1);

    host.signedIn = true;
    // After the user is signed in and online again, the next Offline is a new loss and must be
    // told a second time.
    online();
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    EXPECT_EQ(told(), 2);
}

// The error text here is itself a language key. With words set for those keys, the translated
// words must be shown in place of the key, both for the TLS failure during sign-in and for an
// error in an established session.
TEST_F(ConnectionStatusTest, ErrorsTheClientNamesByKeyAreShownInWords)
{
    lang.texts["_app_error_ssl_connection"] = "The secure connection failed";
    lang.texts["_app_error_xml_data"] = "Unreadable data";
    signIn();
    status.XmppError(TlsFailureCode, "_app_error_ssl_connection");
    signIn();
    online();
    status.XmppError(2, "_app_error_xml_data");
    EXPECT_EQ(host.errors, (std::vector<std::string>{"The secure connection failed", "Unreadable data"}));
}

// Cancel ends a sign-in that has not yet been online, whether it is trying to
// reach the service or waiting for its answer; a session the service took
// goes on reconnecting after a loss, and nothing is left to cancel once a
// sign-in has stopped.
TEST_F(ConnectionStatusTest, OnlyASignInThatHasNotBeenOnlineCanBeCancelled)
{
    EXPECT_FALSE(status.signInCancellable()) << "nothing under way";
    signIn();
    EXPECT_TRUE(status.signInCancellable());
    status.XmppReadyState(ReadyState::Connecting, UserPresence::Offline);
    status.XmppError(ECONNREFUSED, "Connection refused");
    EXPECT_TRUE(status.signInCancellable()) << "retrying to reach the service";
    online();
    EXPECT_TRUE(status.signInCancellable()) << "the sign-in's answer is still awaited";
    // sessionStarted marks the session as taken by the service. After it, a loss and a refusal
    // leave reconnection on, and the sign-in is no longer cancellable.
    status.sessionStarted();
    status.XmppReadyState(ReadyState::Offline, UserPresence::Offline);
    status.XmppError(ECONNREFUSED, "Connection refused");
    EXPECT_TRUE(status.reconnectWanted());
    EXPECT_FALSE(status.signInCancellable()) << "a lost session reconnects";

    // A fresh sign-in refused by SASL stops at once, so nothing is left to cancel.
    signIn();
    status.XmppError(SaslFailureCode, "not-authorized");
    EXPECT_FALSE(status.signInCancellable()) << "a refused sign-in has already stopped";
}
