// The socket worker on its own, against the fake server's raw steps.
#include "service/xmpp/tcpsynapse.h"
#include "support/fake_xmpp_server.h"
#include "support/stepping_clock.h"
#include "support/wait.h"
#include "xmpp_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace qv;
using namespace qv::test;

namespace {

struct Recorder {
    explicit Recorder(TTCPClient& client, int port)
    {
        client.Host = "127.0.0.1";
        client.Port = std::to_string(port);
        client.OnConnect = [this] { ++connects; };
        client.OnDisconnect = [this] { ++disconnects; };
        client.OnReceive = [this](const std::string& data) { received += data; };
        client.OnConnectError = [this](const std::string& text) { connectErrors.push_back(text); };
        client.OnError = [this](const std::string& text) { errors.push_back(text); };
    }
    int connects = 0;
    int disconnects = 0;
    std::string received;
    std::vector<std::string> connectErrors;
    std::vector<std::string> errors;
};

} // namespace

TEST(SocketWorker, OneDisconnectPerConnectAndReconnectsWithTheSameWorker)
{
    FakeXmppServer fake;
    fake.expect("<s>").expect("<b/>").expectClosed().nextConnection().send("<hello/>").close();
    fake.start();
    TTCPClient client;
    Recorder events(client, fake.port());

    client.Send("<dropped/>"); // not connected: dropped, not queued
    client.Connect();
    client.Connect(); // a second connect while one is being made does nothing
    ASSERT_TRUE(waitUntil([&] { return client.Connected(); }));
    client.Connect();
    client.Send("<s>");
    client.Send("<b/>");
    client.Disconnect(); // the output queued before goes out first
    ASSERT_TRUE(waitUntil([&] { return events.disconnects == 1; })) << fake.report();
    EXPECT_FALSE(client.Connected());

    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return events.disconnects == 2; })) << fake.report();
    EXPECT_TRUE(fake.finish()) << fake.report();
    EXPECT_EQ(events.connects, 2);
    EXPECT_EQ(events.received, "<hello/>");
    EXPECT_TRUE(events.errors.empty());
    EXPECT_TRUE(events.connectErrors.empty());
}

TEST(SocketWorker, ThrowingHandlerIsLoggedAndTheWorkerLivesOn)
{
    FakeXmppServer fake;
    fake.send("<one/>").expect("<s>").send("<two/>");
    fake.start();
    TTCPClient client;
    Recorder events(client, fake.port());
    bool thrown = false;
    client.OnReceive = [&](const std::string& data) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("handler fault");
        }
        events.received += data;
    };
    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return thrown; }));
    client.Send("<s>");
    ASSERT_TRUE(waitUntil([&] { return events.received == "<two/>"; })) << fake.report();
    EXPECT_TRUE(fake.finish()) << fake.report();
}

TEST(SocketWorker, ConnectFailureIsTheOnlyEvent)
{
    TTCPClient client;
    Recorder events(client, 1);
    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return !events.connectErrors.empty(); }));
    EXPECT_TRUE(events.connectErrors.front().starts_with("111,")) << events.connectErrors.front();
    EXPECT_FALSE(client.Busy());
    client.Connect(); // a new attempt after a failure is allowed
    ASSERT_TRUE(waitUntil([&] { return events.connectErrors.size() == 2; }));
    EXPECT_EQ(events.connects + events.disconnects, 0);
}

// Closing or destroying during a TLS handshake the server never answers returns at once.
TEST(SocketWorker, CloseAbortsAStalledHandshake)
{
    FakeXmppServer fake;
    fake.expectClosed();
    fake.start();
    auto client = std::make_unique<TTCPClient>();
    Recorder events(*client, fake.port());
    std::string tlsError;
    client->OnSSLError = [&](const std::string& text) { tlsError = text; };
    client->Tls.verifyNames = {"app.qv.test"};
    client->Connect();
    ASSERT_TRUE(waitUntil([&] { return client->Connected(); }));
    client->StartTLS();
    client->Disconnect();
    ASSERT_TRUE(waitUntil([&] { return events.disconnects == 1; }));
    EXPECT_TRUE(tlsError.empty()) << "an aborted handshake is no TLS failure";

    client->Connect();
    ASSERT_TRUE(waitUntil([&] { return client->Connected(); }));
    client->StartTLS();
    client.reset(); // must not wait for the handshake's time-out
    SUCCEED();
}

// The handshake's deadline is read from the client's clock, not the system's:
// a peer that never answers fails the handshake as soon as that clock passes
// the deadline (here at its next reading), long before the real hour.
TEST(SocketWorker, SilentPeerFailsTheHandshakeByTheClientsClock)
{
    FakeXmppServer fake;
    fake.expectClosed();
    fake.start();
    SteppingClock clock(std::chrono::hours(2));
    TTCPClient client(clock);
    Recorder events(client, fake.port());
    std::string tlsError;
    client.OnSSLError = [&](const std::string& text) { tlsError = text; };
    client.Tls.verifyNames = {"app.qv.test"};
    client.HandshakeTimeout = std::chrono::hours(1);
    client.Connect();
    ASSERT_TRUE(waitUntil([&] { return client.Connected(); }));
    client.StartTLS();
    ASSERT_TRUE(waitUntil([&] { return !tlsError.empty(); }));
    EXPECT_EQ(tlsError, "TLS handshake timed out");
    client.Disconnect();
    ASSERT_TRUE(waitUntil([&] { return events.disconnects == 1; }));
}

// A server that never pauses arrives in bounded hand-overs, all of it and in
// order. Under TLS the bound cuts records the TLS layer has already decrypted:
// those bytes must come without waiting for more from the socket.
TEST(SocketWorker, BurstArrivesInBoundedHandOvers)
{
    constexpr std::size_t Limit = 1000;
    std::string burst; // numbered elements show the order
    for (int i = 0; burst.size() < 300 * 1024; ++i)
        burst += "<m n='" + std::to_string(i) + "'/>";
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        FakeXmppServer fake;
        if (tls)
            fake.startTls(goodIdentity());
        fake.send(burst).expectClosed();
        fake.start();
        TTCPClient client;
        Recorder events(client, fake.port());
        client.ReadLimit = Limit;
        client.Tls.verifyNames = {"app.qv.test"};
        client.Tls.extraCaFile = sharedPki().caFile();
        std::size_t handOvers = 0, largest = 0;
        client.OnReceive = [&](const std::string& data) {
            ++handOvers;
            largest = std::max(largest, data.size());
            events.received += data;
        };
        client.Connect();
        ASSERT_TRUE(waitUntil([&] { return client.Connected(); }));
        if (tls)
            client.StartTLS();
        ASSERT_TRUE(waitUntil([&] { return events.received.size() >= burst.size(); }))
            << events.received.size() << " of " << burst.size() << " bytes; " << fake.report();
        EXPECT_TRUE(events.received == burst) << "the bytes arrived changed or out of order";
        EXPECT_LE(largest, Limit);
        EXPECT_GE(handOvers, burst.size() / Limit);
        client.Disconnect();
        ASSERT_TRUE(waitUntil([&] { return events.disconnects == 1; }));
        EXPECT_TRUE(fake.finish()) << fake.report();
        EXPECT_TRUE(events.errors.empty());
    }
}
