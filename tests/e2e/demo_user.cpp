/*
 * Drives a TXmpp client as one demo user for end-to-end tests. The constructor sets the address
 * and password and hooks the client's events. Roster loading and errors go into flags and text,
 * and every incoming request stanza is queued in m_received. request packs a composed request
 * text, sends it, and waits for the "result" stanza with the same id. nextPush and takePushes
 * remove "set" stanzas and unpack them. Every wait goes through waitUntil, and a stanza stays
 * queued until one of these methods takes it.
 */
#include "demo_user.h"

#include "core/glob.h"
#include "core/packing.h"
#include "service/request/request_text.h"
#include "support/wait.h"

#include <algorithm>
#include <cstdlib>

namespace qv::test {

DemoUser::DemoUser(const ServiceSettings& settings, const std::string& name, const std::string& password)
    : m_xmpp(std::make_unique<TXmpp>(settings))
{
    m_xmpp->setJabberID(name + "@" + settings.domain);
    m_xmpp->setPassword(password);
    m_xmpp->OnRosterLoaded = [this] { m_rosterLoaded = true; };
    m_xmpp->OnError = [this](int code, const std::string& text) {
        m_errors += std::to_string(code) + " " + text + "\n";
    };
    // Only the id, type and message are kept; the other arguments are ignored.
    m_xmpp->OnReqOn = [this](const std::string& id, const std::string&, const std::string& msg, const std::string& type,
                             SteadyClock::TimePoint) {
        m_received.push_back({id, type, msg});
    };
}

bool DemoUser::signIn()
{
    m_xmpp->Login();
    // The wait also ends on the first error, but the result is true only when the roster actually
    // arrived.
    return waitUntil([this] { return m_rosterLoaded || !m_errors.empty(); }) && m_rosterLoaded;
}

void DemoUser::signOut()
{
    m_xmpp->Disconnect(false);
}

std::optional<std::string> DemoUser::request(const std::string& module, const std::string& action,
                                             const std::vector<std::string>& params, const std::string& hash)
{
    // A hash is sent only with "get" actions; all other actions send none.
    const std::optional<std::string_view> hashText =
        action == "get" ? std::optional<std::string_view>(hash) : std::nullopt;
    const std::string text = composeRequestText(module, action, hashText, params);
    // SendReqqv returns the numeric id that the reply will carry.
    const std::uint32_t id = m_xmpp->SendReqqv(PackText(buildEnvelope("en", "interf", text)));
    // Identifiers travel zero-padded ("00000012").
    auto isReply = [id](const Stanza& s) {
        return s.type == "result" && std::strtoull(s.id.c_str(), nullptr, 10) == id;
    };
    if (!waitUntil([&] { return std::any_of(m_received.begin(), m_received.end(), isReply); }))
        return std::nullopt;
    // waitUntil only reports that a reply is present, so the reply is looked up again and erased
    // so later calls do not see it.
    const auto reply = std::find_if(m_received.begin(), m_received.end(), isReply);
    std::string body = UnpackText(reply->text);
    m_received.erase(reply);
    return body;
}

std::optional<std::string> DemoUser::nextPush()
{
    auto isPush = [](const Stanza& s) { return s.type == "set"; };
    if (!waitUntil([&] { return std::any_of(m_received.begin(), m_received.end(), isPush); }))
        return std::nullopt;
    const auto push = std::find_if(m_received.begin(), m_received.end(), isPush);
    std::string text = unwrapPush(UnpackText(push->text));
    m_received.erase(push);
    return text;
}

std::vector<std::string> DemoUser::takePushes()
{
    // Events already pending get up to 10 ms to be delivered into m_received, without any wait for
    // new ones.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<std::string> pushes;
    for (auto it = m_received.begin(); it != m_received.end();) {
        if (it->type != "set") {
            ++it;
            continue;
        }
        pushes.push_back(unwrapPush(UnpackText(it->text)));
        // erase returns the next element, so the loop does not advance the iterator itself.
        it = m_received.erase(it);
    }
    return pushes;
}

TXMPPPresence DemoUser::presenceOf(const std::string& friendAddress)
{
    const TRoster* item = m_xmpp->RosterList().Find(friendAddress);
    // A friend who is not in the roster counts as offline.
    return item ? item->Presence() : TXMPPPresence::psOffline;
}

} // namespace qv::test
