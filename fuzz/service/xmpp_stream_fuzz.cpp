// The XMPP client reading a hostile server. The fuzzer's bytes arrive as the
// socket's reads in the phases of a sign-in (before TLS, after TLS, after
// authentication, in the session), so the element framing, stream features,
// STARTTLS, SASL success and failure, bind, session, the roster, presences
// with their addresses, messages and the request iq are all reached without a
// network. Nothing may crash or leak, and every roster item keeps an address
// split the way the roster promises.
#include "../fuzz_fields.h"
#include "service/xmpp/tcpsynapse.h"
#include "service/xmpp/uxmpp.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string>

namespace {

bool splitAddress(const qv::TRoster& item)
{
    for (const std::string* part : {&item.JID(), &item.Domain()})
        for (char c : *part)
            if ((c >= 'A' && c <= 'Z') || c == '/')
                return false;
    return item.JID().find('@') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv); // the client's timer wants an event dispatcher
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const auto phase = fuzz::fields(data, size, 4);
    ServiceSettings settings;
    settings.domain = "qv.test";
    settings.host = "127.0.0.1";
    settings.port = "1"; // never reached: the reads below stand in for the socket
    ManualClock clock;
    TXmpp xmpp(settings, clock);
    xmpp.setJabberID("alice@qv.test");
    xmpp.setPassword("secret");
    auto check = [](TRoster& item) {
        if (!splitAddress(item))
            std::abort();
    };
    xmpp.OnRosterInsert = check;
    xmpp.OnRosterChange = [&](TRoster& item, TXMPPRosterChangeType) { check(item); };
    xmpp.OnRosterDelete = check;
    xmpp.IsAppClosing = [] { return false; };
    if (!xmpp.Login())
        return 0;
    TTCPClient& socket = xmpp.socket();
    socket.OnConnect();
    socket.OnReceive(std::string(phase[0])); // stream header, features, proceed
    if (phase[0].find("proceed") != std::string_view::npos)
        socket.OnStartTLS();
    socket.OnReceive(std::string(phase[1])); // features again, SASL success or failure
    socket.OnReceive(std::string(phase[2])); // the new stream: bind, session, discovery, roster
    socket.OnReceive(std::string(phase[3])); // the session: presences, messages, request iqs
    clock.advance(TXmpp::PingInterval);
    xmpp.checkTimers();
    for (int i = 0; i < xmpp.RosterList().Count(); ++i)
        check(*xmpp.RosterList().GetItem(i));
    return 0;
}
