// The server's half of a good sign-in for the fake XMPP server, shared by every
// suite that signs in: what the client writes byte for byte, what the server
// says, and the script pieces built from them. The account is alice@qv.test.
#pragma once

#include "support/fake_xmpp_server.h"
#include "support/test_pki.h"

#include <cstddef>
#include <string>

namespace qv::test {

// One PKI for the whole test program, made on first use by a function-local static and removed at
// exit. Every suite that uses it trusts the same CA file.
inline TestPki& sharedPki()
{
    static TestPki pki;
    return pki;
}

inline const ServerIdentity& goodIdentity()
{
    // Issued once, on the first call, for app.qv.test; later calls return the same files, so no
    // new key is made per test.
    static const ServerIdentity identity = sharedPki().issue({"app.qv.test"}, "good");
    return identity;
}

// What the client writes, byte for byte.
namespace wire {
// The double spaces before xmlns and before version are part of what the client writes, and must
// stay for the bytes to match.
inline const std::string Header = "<stream:stream to=\"qv.test\"  xmlns=\"jabber:client\" "
                                  "xmlns:stream=\"http://etherx.jabber.org/streams\"  version=\"1.0\">";
// Only the first stream on a connection starts with the XML declaration. Streams opened after TLS
// and after sign-in use Header alone.
inline const std::string FirstHeader = "<?xml version=\"1.0\"?>" + Header;
inline const std::string StartTls = "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>";
inline const std::string Auth = "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\" "
                                "xmlns:ga=\"http://www.google.com/talk/protocol/auth\" "
                                "ga:client-uses-full-bind-result=\"true\">AGFsaWNlQHF2LnRlc3QAc2VjcmV0</auth>";
// Request ids count up from 00000001 in the order the client sends them. Each server result below
// carries the id of the request it answers.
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

// The server's half up to and including TLS.
inline FakeXmppServer& scriptTls(FakeXmppServer& fake, std::size_t chunk = 0,
                                 const ServerIdentity& identity = goodIdentity())
{
    // The same chunk is handed to every send. After Proceed, startTls switches the connection to
    // TLS with the given identity, so the client must trust the CA of the PKI that issued it.
    return fake.expect(wire::FirstHeader)
        .send(server::Header + server::TlsFeatures, chunk)
        .expect(wire::StartTls)
        .send(server::Proceed, chunk)
        .startTls(identity);
}

// The server's half up to its offer of the sign-in mechanisms.
inline FakeXmppServer& scriptUpToSasl(FakeXmppServer& fake, std::size_t chunk = 0)
{
    // After TLS the client opens a new stream without the XML declaration, which is why this
    // expects wire::Header rather than FirstHeader.
    return scriptTls(fake, chunk).expect(wire::Header).send(server::Header + server::SaslFeatures, chunk);
}

// The server's half of a good sign-in, up to the client's first presence.
inline FakeXmppServer& scriptSignIn(FakeXmppServer& fake, std::size_t chunk = 0)
{
    // After Success the stream restarts, again without the declaration. Both disco queries are
    // expected before one send answers them together, so the client must send them back to back.
    // The script ends on the client's presence and sends nothing after it.
    return scriptUpToSasl(fake, chunk)
        .expect(wire::Auth)
        .send(server::Success, chunk)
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

} // namespace qv::test
