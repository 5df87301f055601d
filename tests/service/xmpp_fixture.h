// A TXmpp on a manual clock against the fake server, with every event recorded,
// and the server's half of a good sign-in as reusable script pieces.
#pragma once

#include "service/xmpp/tcpsynapse.h"
#include "service/xmpp/uxmpp.h"
#include "support/fake_xmpp_server.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

inline TestPki& sharedPki()
{
    static TestPki pki;
    return pki;
}

inline const ServerIdentity& goodIdentity()
{
    static const ServerIdentity identity = sharedPki().issue({"app.qv.test"}, "good");
    return identity;
}

// What the client writes, byte for byte.
namespace wire {
inline const std::string Header = "<stream:stream to=\"qv.test\"  xmlns=\"jabber:client\" "
                                  "xmlns:stream=\"http://etherx.jabber.org/streams\"  version=\"1.0\">";
inline const std::string FirstHeader = "<?xml version=\"1.0\"?>" + Header;
inline const std::string StartTls = "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>";
inline const std::string Auth = "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\" "
                                "xmlns:ga=\"http://www.google.com/talk/protocol/auth\" "
                                "ga:client-uses-full-bind-result=\"true\">AGFsaWNlQHF2LnRlc3QAc2VjcmV0</auth>";
inline const std::string Bind = "<iq type=\"set\" id=\"00000001\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
                                "<resource>nuvikspace</resource></bind></iq>";
inline const std::string Session = "<iq type=\"set\" id=\"00000002\"><session "
                                   "xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>";
inline const std::string DiscoItems = "<iq type=\"get\" id=\"00000003\" to=\"qv.test\"><query "
                                      "xmlns=\"http://jabber.org/protocol/disco#items\"/></iq>";
inline const std::string DiscoInfo = "<iq type=\"get\" id=\"00000004\" to=\"qv.test\"><query "
                                     "xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>";
inline const std::string Roster = "<iq type=\"get\" id=\"00000005\"><query xmlns=\"jabber:iq:roster\"/></iq>";
inline const std::string Available = "<presence><show>chat</show><status></status></presence>";
} // namespace wire

// What the server says.
namespace server {
inline const std::string Header = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                  "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='qv.test' "
                                  "version='1.0'>";
inline const std::string TlsFeatures = "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'>"
                                       "<required/></starttls></stream:features>";
inline const std::string SaslFeatures = "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                        "<mechanism>PLAIN</mechanism><mechanism>DIGEST-MD5</mechanism>"
                                        "</mechanisms></stream:features>";
inline const std::string Proceed = "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";
inline const std::string Success = "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>";
inline const std::string BindFeatures = "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                                        "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>";
inline const std::string BindResult = "<iq type='result' id='00000001'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                                      "<jid>alice@qv.test/nuvikspace</jid></bind></iq>";
inline const std::string SessionResult = "<iq type='result' id='00000002'/>";
inline const std::string DiscoItems = "<iq type='result' id='00000003' from='qv.test'>"
                                      "<query xmlns='http://jabber.org/protocol/disco#items'/></iq>";
inline const std::string DiscoInfo = "<iq type='result' id='00000004' from='qv.test'>"
                                     "<query xmlns='http://jabber.org/protocol/disco#info'>"
                                     "<identity category='server' type='im'/>"
                                     "<feature var='urn:xmpp:ping'/><feature var='jabber:iq:roster'/></query></iq>";
inline const std::string RosterResult = "<iq type='result' id='00000005' to='alice@qv.test/nuvikspace'>"
                                        "<query xmlns='jabber:iq:roster'>"
                                        "<item jid='bob@qv.test' name='Bob' subscription='both'><group>Friends</group>"
                                        "</item></query></iq>";
} // namespace server

class XmppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceSettings settings;
        settings.domain = "qv.test";
        settings.host = "127.0.0.1";
        settings.port = std::to_string(fake.port());
        settings.caFile = sharedPki().caFile();
        xmpp = std::make_unique<TXmpp>(settings, clock);
        xmpp->setJabberID("alice@qv.test");
        xmpp->setPassword("secret");
        xmpp->OnReadyState = [this](TXMPPReadyState state) { states.push_back(state); };
        xmpp->OnError = [this](int code, const std::string& text) { errors.emplace_back(code, text); };
        xmpp->OnLogin = [this] { ++logins; };
        xmpp->OnLogout = [this](bool) { ++logouts; };
        xmpp->OnReqOn = [this](const std::string& id, const std::string& from, const std::string& msg,
                               const std::string& type, SteadyClock::TimePoint) {
            replies.push_back(type + " " + id + " " + from + " " + msg);
        };
        xmpp->OnRosterChange = [this](TRoster& item, TXMPPRosterChangeType change) {
            changes.push_back(item.JID() + ":" + std::to_string(static_cast<int>(item.Presence())) + ":"
                              + std::to_string(static_cast<int>(change)));
        };
    }

    void TearDown() override
    {
        xmpp.reset();
        fake.finish(std::chrono::milliseconds(100));
    }

    // The server's half up to and including TLS.
    void scriptTls(std::size_t chunk = 0, const ServerIdentity& identity = goodIdentity())
    {
        fake.expect(wire::FirstHeader)
            .send(server::Header + server::TlsFeatures, chunk)
            .expect(wire::StartTls)
            .send(server::Proceed, chunk)
            .startTls(identity);
    }

    void scriptAuth(std::size_t chunk = 0)
    {
        fake.expect(wire::Header).send(server::Header + server::SaslFeatures, chunk).expect(wire::Auth);
    }

    void scriptSignIn(std::size_t chunk = 0)
    {
        scriptTls(chunk);
        scriptAuth(chunk);
        fake.send(server::Success, chunk)
            .restartStream()
            .expect(wire::Header)
            .send(server::Header + server::BindFeatures, chunk)
            .expect(wire::Bind)
            .send(server::BindResult, chunk)
            .expect(wire::Session)
            .send(server::SessionResult, chunk)
            .expect(wire::DiscoItems)
            .expect(wire::DiscoInfo)
            .send(server::DiscoItems + server::DiscoInfo, chunk)
            .expect(wire::Roster)
            .send(server::RosterResult, chunk)
            .expect(wire::Available);
    }

    void start()
    {
        fake.start();
        ASSERT_TRUE(xmpp->Login());
    }

    bool waitForLogin() { return waitUntil([this] { return logins > 0 || !errors.empty(); }) && logins == 1; }

    // Moves the clock until a time-out fires (the client may still be catching up).
    bool runClockUntilError()
    {
        return waitUntil([this] {
            clock.advance(std::chrono::seconds(5));
            xmpp->checkTimers();
            return !errors.empty();
        });
    }

    bool waitForLogout() { return waitUntil([this] { return logouts > 0; }); }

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
