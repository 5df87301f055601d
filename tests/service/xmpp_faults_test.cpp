// Faults of the sign-in and of an established session, against the fake server.
#include "xmpp_fixture.h"

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

// Scans every message the fake server recorded for one starting with "<auth", the SASL step that
// carries the password, so a test can check that the client stopped before that step.
bool sawAuth(const FakeXmppServer& server)
{
    // With plain auto, the result is held by value, so the scan runs over a fixed list even if the
    // server records more while it runs.
    const auto seen = server.received();
    return std::any_of(seen.begin(), seen.end(), [](const std::string& s) { return s.starts_with("<auth"); });
}

class Faults : public XmppFixture {
protected:
    // A client whose server address has nothing listening.
    void connectToNothing()
    {
        // The fixture's client is destroyed before its replacement is built. The new client gets
        // none of SetUp's credentials or callbacks, so a test using it must attach its own OnError
        // (see the back-off test).
        xmpp.reset();
        ServiceSettings settings;
        settings.domain = "qv.test";
        settings.host = "127.0.0.1";
        // Port 1 on the loopback address is taken to have nothing listening, so each attempt fails
        // at the connect step.
        settings.port = "1";
        xmpp = std::make_unique<TXmpp>(settings, clock);
    }
};

} // namespace

TEST_F(Faults, WrongPasswordIsErrorFourAndCloses)
{
    scriptTls();
    scriptAuth();
    // The server answers the client's auth with a SASL failure and then expects the client to
    // close. The test expects code 4, with the failure's condition name as its text, and no login.
    fake.send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>").expectClosed();
    start();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{4, "not-authorized"}}));
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOffline);
    EXPECT_EQ(logins, 0);
}

// The conflict arrives after a complete sign-in, so the test expects exactly one login and one
// logout before the error is counted.
TEST_F(Faults, ConflictStreamErrorIsErrorThree)
{
    scriptSignIn();
    fake.send("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>").expectClosed();
    start();
    ASSERT_TRUE(waitForLogin()) << serverReport();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{3, "conflict"}}));
    EXPECT_EQ(xmpp->Presence(), TXMPPPresence::psOffline);
    EXPECT_EQ(logouts, 1);
}

TEST_F(Faults, NoStartTlsMeansNoPassword)
{
    // The features offer SASL but no STARTTLS. The client must give up with error 5 instead of
    // authenticating over the unencrypted stream.
    fake.expect(wire::FirstHeader).send(server::Header + server::SaslFeatures).expectClosed();
    start();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{5, "_app_error_authentication"}}));
    EXPECT_FALSE(sawAuth(fake));
}

// The server refuses to start TLS: a TLS failure like any other, not a silent end.
TEST_F(Faults, StartTlsRefusedIsErrorOne)
{
    fake.expect(wire::FirstHeader)
        .send(server::Header + server::TlsFeatures)
        .expect(wire::StartTls)
        .send("<failure xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>")
        .expectClosed();
    start();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{1, "_app_error_ssl_connection"}}));
    EXPECT_FALSE(sawAuth(fake));
}

// A certificate the client must not trust: error 1, no password sent.
class UntrustedCertificate : public XmppFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(UntrustedCertificate, IsErrorOneWithoutPassword)
{
    // This is a function-local static, so the second CA is built once and shared by both parameter
    // cases. Certificates it issues are unknown to the client, whose caFile points at the shared
    // PKI.
    static TestPki otherCa;
    const bool unknownCa = GetParam();
    const ServerIdentity identity = unknownCa ? otherCa.issue({"app.qv.test"}, "unknown-ca")
                                              : sharedPki().issue({"app.elsewhere.test"}, "wrong-name");
    // Chunk 0 is the default from the fixture's scriptTls. The refused handshake is the only step
    // this script plays, so fake.finish is not asserted here.
    scriptTls(0, identity); // the server's TLS accept fails as the client refuses
    start();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{1, "_app_error_ssl_connection"}}));
    EXPECT_FALSE(sawAuth(fake));
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOffline);
}

INSTANTIATE_TEST_SUITE_P(Certificates, UntrustedCertificate, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "UnknownCa" : "WrongName"; });

// A sign-in that stalls in any phase ends with an error once its time-out passed.
struct StallCase {
    // This is also the instantiated test's name suffix, so it must be a valid test-name string.
    const char* phase;
    // Writes the server's script up to the phase that stalls. The last step is an expect with no
    // answer after it.
    void (*script)(XmppFixture&);
};

// The using-declarations make these protected fixture members public, so the free scripts in
// StallCases can reach them through a cast to Stall.
class Stall : public XmppFixture, public ::testing::WithParamInterface<StallCase> {
public:
    using XmppFixture::fake;
    using XmppFixture::scriptAuth;
    using XmppFixture::scriptTls;
};

TEST_P(Stall, EndsWithConnectionErrorAfterTimeout)
{
    GetParam().script(*this);
    start();
    // finish succeeds once the whole script has played, so the client has reached the stalled
    // phase before the clock starts moving.
    ASSERT_TRUE(fake.finish()) << serverReport();
    ASSERT_TRUE(runClockUntilError()) << serverReport();
    // Only the first error is compared, since the test does not pin down what else may be reported
    // while the session closes.
    EXPECT_EQ(errors.front(), (std::pair<int, std::string>{11, "_app_error_connection"}));
    EXPECT_TRUE(waitForLogout());
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOffline);
    EXPECT_EQ(logins, 0);
}

namespace {

void toBind(XmppFixture& f)
{
    // This cast holds because every StallCase script is called from a Stall test with *this.
    auto& t = static_cast<Stall&>(f);
    t.scriptTls();
    t.scriptAuth();
    // After SASL success the stream restarts, and the server's new header offers bind. That leaves
    // the client about to send its bind iq.
    t.fake.send(server::Success).restartStream().expect(wire::Header).send(server::Header + server::BindFeatures);
}

// Each entry goes one protocol step further than the one before it. For example, NoSessionResult
// answers bind but never answers the session request.
const StallCase StallCases[] = {
    {"NoHeader", [](XmppFixture& f) { static_cast<Stall&>(f).fake.expect(wire::FirstHeader); }},
    {"NoFeatures", [](XmppFixture& f) { static_cast<Stall&>(f).fake.expect(wire::FirstHeader).send(server::Header); }},
    {"NoProceed",
     [](XmppFixture& f) {
         static_cast<Stall&>(f)
             .fake.expect(wire::FirstHeader)
             .send(server::Header + server::TlsFeatures)
             .expect(wire::StartTls);
     }},
    {"NoTlsHandshake",
     [](XmppFixture& f) {
         static_cast<Stall&>(f)
             .fake.expect(wire::FirstHeader)
             .send(server::Header + server::TlsFeatures)
             .expect(wire::StartTls)
             .send(server::Proceed);
     }},
    {"NoSuccess",
     [](XmppFixture& f) {
         static_cast<Stall&>(f).scriptTls();
         static_cast<Stall&>(f).scriptAuth();
     }},
    {"NoBindResult",
     [](XmppFixture& f) {
         toBind(f);
         static_cast<Stall&>(f).fake.expect(wire::Bind);
     }},
    {"NoSessionResult",
     [](XmppFixture& f) {
         toBind(f);
         static_cast<Stall&>(f).fake.expect(wire::Bind).send(server::BindResult).expect(wire::Session);
     }},
    {"NoRoster",
     [](XmppFixture& f) {
         toBind(f);
         static_cast<Stall&>(f)
             .fake.expect(wire::Bind)
             .send(server::BindResult)
             .expect(wire::Session)
             .send(server::SessionResult)
             .expect(wire::DiscoItems)
             .expect(wire::DiscoInfo)
             .send(server::DiscoItems + server::DiscoInfo)
             .expect(wire::Roster);
     }},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Phases, Stall, ::testing::ValuesIn(StallCases),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST_F(Faults, BindRefusalIsReportedAndCloses)
{
    scriptTls();
    scriptAuth();
    fake.send(server::Success)
        .restartStream()
        .expect(wire::Header)
        .send(server::Header + server::BindFeatures)
        .expect(wire::Bind)
        .send("<iq type='error' id='00000001'><error type='cancel'><not-allowed "
              "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>")
        .expectClosed();
    start();
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{6, "not-allowed"}}));
}

TEST_F(Faults, ConnectFailureIsErrorElevenAndLoginsBackOff)
{
    connectToNothing();
    xmpp->OnError = [this](int code, const std::string& text) { errors.emplace_back(code, text); };
    // The delays expected after each failed attempt are 1, 2 and then 4 seconds.
    for (const int seconds : {1, 2, 4}) {
        errors.clear();
        ASSERT_TRUE(xmpp->Login());
        ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
        EXPECT_EQ(errors.front(), (std::pair<int, std::string>{11, "_app_error_connection"}));
        // Until the back-off delay has passed, Login returns false instead of starting an attempt.
        EXPECT_FALSE(xmpp->Login()) << "held back after a failure";
        EXPECT_EQ(xmpp->reconnectDelay(), std::chrono::seconds(seconds));
        // The clock is moved by exactly the current delay, so the next loop's Login is allowed
        // again.
        clock.advance(std::chrono::seconds(seconds));
    }
    // Once reset, the delay is zero, so the next Login would not be held back.
    xmpp->resetBackoff();
    EXPECT_EQ(xmpp->reconnectDelay(), std::chrono::milliseconds(0));
}

// An attempt given up while its socket is still closing: Login then cannot
// start anything and must say so, or the caller would think it signs in.
TEST_F(Faults, LoginWhileTheLastSocketClosesIsHeldBack)
{
    connectToNothing();
    ASSERT_TRUE(xmpp->Login());
    // With true, the client goes offline at once while the failed connect may still be closing on
    // the socket's worker.
    xmpp->Disconnect(true); // the worker has not reported the attempt's end yet
    ASSERT_TRUE(xmpp->socket().Busy());
    EXPECT_FALSE(xmpp->Login());
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOffline);

    ASSERT_TRUE(waitUntil([&] { return !xmpp->socket().Busy(); }));
    // The clock moves by whatever back-off the failed attempt left, so only the socket's state
    // decides the next Login.
    clock.advance(xmpp->reconnectDelay());
    EXPECT_TRUE(xmpp->Login());
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsConnecting);
}
