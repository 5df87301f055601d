// A TXmpp on a manual clock against the fake server, with every event recorded;
// the server's half of a good sign-in comes from the shared sign-in script.
#pragma once

#include "service/xmpp/tcpsynapse.h"
#include "service/xmpp/uxmpp.h"
#include "support/fake_xmpp_server.h"
#include "support/test_pki.h"
#include "support/wait.h"
#include "support/xmpp_sign_in.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// Each test gets a fresh fake server and client. Every client callback appends to a member vector
// or counter, which tests compare as a whole.
class XmppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceSettings settings;
        settings.domain = "qv.test";
        settings.host = "127.0.0.1";
        // The client is pointed at the fake server's own port. The members are declared clock,
        // fake, xmpp, so both already exist when TXmpp is built.
        settings.port = std::to_string(fake.port());
        // The client trusts only the shared test CA, so identities issued by it pass and others
        // fail.
        settings.caFile = sharedPki().caFile();
        xmpp = std::make_unique<TXmpp>(settings, clock);
        xmpp->setJabberID("alice@qv.test");
        xmpp->setPassword("secret");
        xmpp->OnReadyState = [this](TXMPPReadyState state) { states.push_back(state); };
        xmpp->OnError = [this](int code, const std::string& text) { errors.emplace_back(code, text); };
        xmpp->OnLogin = [this] { ++logins; };
        xmpp->OnLogout = [this](bool) { ++logouts; };
        xmpp->OnReqOn = [this](const std::string& id, const std::string& from, const std::string& msg,
                               const std::string& type,
                               SteadyClock::TimePoint) { replies.push_back(type + " " + id + " " + from + " " + msg); };
        xmpp->OnRosterChange = [this](TRoster& item, TXMPPRosterChangeType change) {
            // Each entry is "jid:presence:change", with both enums written as integers.
            changes.push_back(item.JID() + ":" + std::to_string(static_cast<int>(item.Presence())) + ":"
                              + std::to_string(static_cast<int>(change)));
        };
    }

    void TearDown() override
    {
        // The client is destroyed first so its connection closes, then the server gets 100 ms to
        // finish. A failure there is not checked.
        xmpp.reset();
        fake.finish(std::chrono::milliseconds(100));
    }

    // The server's half up to and including TLS.
    void scriptTls(std::size_t chunk = 0, const ServerIdentity& identity = goodIdentity())
    {
        test::scriptTls(fake, chunk, identity);
    }

    void scriptAuth(std::size_t chunk = 0)
    {
        // The server's header offers SASL, then it waits for the client's auth and sends nothing
        // back. Callers script the answer.
        fake.expect(wire::Header).send(server::Header + server::SaslFeatures, chunk).expect(wire::Auth);
    }

    void scriptSignIn(std::size_t chunk = 0) { test::scriptSignIn(fake, chunk); }

    void start()
    {
        fake.start();
        ASSERT_TRUE(xmpp->Login());
    }

    bool waitForLogin()
    {
        // Waiting stops at the first login or the first error. The result is true only for exactly
        // one login, so an error before login gives false.
        return waitUntil([this] { return logins > 0 || !errors.empty(); }) && logins == 1;
    }

    // Moves the clock until a time-out fires (the client may still be catching up).
    bool runClockUntilError()
    {
        // Each poll step moves the manual clock 5 seconds and runs the client's timers. Nothing
        // fires on its own, since time passes only through advance.
        return waitUntil([this] {
            clock.advance(std::chrono::seconds(5));
            xmpp->checkTimers();
            return !errors.empty();
        });
    }

    bool waitForLogout()
    {
        // This only counts logouts, so a test that expects an error must check errors separately.
        return waitUntil([this] { return logouts > 0; });
    }

    std::string serverReport() const { return fake.report(); }

    ManualClock clock;
    FakeXmppServer fake;
    std::unique_ptr<TXmpp> xmpp;
    std::vector<TXMPPReadyState> states;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<std::string> replies;
    std::vector<std::string> changes;
    int logins = 0;
    int logouts = 0;
};

} // namespace qv::test
