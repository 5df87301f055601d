// The request thread over the real XMPP client against the in-process fake
// server: the sign-in request goes out byte for byte, its reply's headers are
// applied, and the main interface's package in its body is compiled and run.
#include "core/packing.h"
#include "fakes/interface_world.h"
#include "service/request/sign_in.h"
#include "service/request_channel.h"
#include "service/xmpp_fixture.h"

#include <QWidget>

namespace qv {
namespace {

using S = InterfaceState;

// Fixture that is at once the XMPP fake-server harness, the interface world and the sign-in host,
// so Authorize can call straight back into it; the host callbacks record what sign-in reports in
// log and route the reply body into the main interface.
struct SignInFlow : test::XmppFixture, test::InterfaceWorld, ISignInHost {
    test::ListPumpHost pumpHost;
    // Every header set the request applies, in arrival order; the test waits until the first one
    // is here.
    std::vector<ReplyHeaders> headers;
    std::vector<std::string> log;

    // ISignInHost
    bool hasIdentity() const override { return false; }
    std::string userName() const override { return "alice"; }
    std::string deviceId() override { return "DEVICE-1"; }
    void setEnabledControls(bool, bool, bool, bool) override { }
    // Sign-in hands the reply body here; parsing its package is what moves the main interface to
    // ContentReady.
    void receiveMainPackage(std::string& body) override { main->ParsePackage(body); }
    void queueMainInterface() override { host.session.request->AddInterface(main); }
    void setLoggedIn() override { log.push_back("loggedin"); }
    void afterSignIn() override { log.push_back("online"); }
    void signInFailed() override { log.push_back("failed"); }
    void fireFailure() override { log.push_back("OnFailure"); }
    void statusChanged() override { }
};

TEST_F(SignInFlow, SignInFetchesAndRunsTheMainInterface)
{
    std::string envelope;
    scriptSignIn();
    fake.answerRequest([&](const std::string&, const std::string& payload) {
        envelope = UnpackText(payload);
        // Reply body: two header lines, with the name padded by spaces that must come out trimmed
        // as "alice", then one interface package between its begin and end markers.
        return PackText("$id$=17\r\n$nm$= alice \r\n[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\n[INTERF_END]");
    });
    start();
    ASSERT_TRUE(waitForLogin()) << serverReport();

    XmppRequestAdapter adapter(*xmpp);
    RequestWiring w;
    w.xmpp = &adapter;
    w.host = &pumpHost;
    w.clock = &clock;
    w.languageCode = [] { return std::string("en"); };
    w.applyHeaders = [this](const ReplyHeaders& h) { headers.push_back(h); };
    TRequest request(w);
    BindRequestChannel(*xmpp, request);
    pumpHost.list = &list;
    setUpWorld(&request);

    Authorize(request, *this);
    // One step sends the queued sign-in request; the reply comes back asynchronously, hence the
    // wait on headers rather than a check right after.
    request.SyncStep();
    ASSERT_TRUE(test::waitUntil([&] { return !headers.empty(); })) << serverReport();
    EXPECT_EQ(envelope,
              "en\r\ninterf\r\nmwnd/qv\r\n0.0.0.168.win64R\r\nget\r\n*\r\nDEVICE-1\r\nwin64\r\n0.0.0.168\r\n");
    EXPECT_EQ(headers[0].id, 17);
    EXPECT_EQ(headers[0].nm, "alice");
    EXPECT_EQ(log, (std::vector<std::string>{"loggedin", "online"}));
    EXPECT_EQ(main->state(), S::ContentReady);

    // A step may start a compile, so each pass waits for it to end before stepping again; twenty
    // passes bound the loop if the interface never reaches Executed.
    for (int n = 0; n < 20 && main->state() != S::Executed; ++n) {
        request.SyncStep();
        test::waitUntil([&] { return !main->IsCompiling(); });
    }
    ASSERT_EQ(main->state(), S::Executed);
    EXPECT_EQ(static_cast<test::FakeProgram&>(main->program()).runs, 1);
    tearDownWorld();
}

} // namespace
} // namespace qv
