// The session half of TXmpp: bind, session, discovery, roster, presences,
// keep-alive and the request iq.
#include "core/funcs_text.h"
#include "core/log.h"
#include "service/xmpp/strutil_p.h"
#include "service/xmpp/tcpsynapse.h"
#include "service/xmpp/uxmpp.h"
#include "service/xmpp/uxmpp_p.h"
#include "service/xmpp/xmltag.h"

#include <cstdio>

namespace qv {

using service_detail::equalsIgnoreCase;

namespace {

// The bare address of "node@domain/resource", lower-cased.
std::string bareOf(const std::string& address)
{
    return LowerCase(Trim(address.substr(0, address.find('/'))));
}

std::string domainOf(const std::string& address)
{
    const std::string bare = bareOf(address);
    const auto at = bare.find('@');
    return at == std::string::npos ? bare : bare.substr(at + 1);
}

// Reports the name of the first child element of the first <error>, so <error
// type="cancel"><conflict/></error> gives "conflict"; an iq with no <error>, or one with no child
// elements, gives "unknown".
std::string errorCondition(const TXMLTag& iq)
{
    if (const TXMLTag* error = iq.GetFirstTag("error")) {
        const auto children = error->ChildTags();
        if (!children.empty())
            return std::string(children.front()->Name());
    }
    return "unknown";
}

} // namespace

// The counter lives in the Session, so ids restart with each connection; "%8.8u" zero-pads to
// eight digits (42 gives "00000042"). lastId keeps the newest id, which handleIqAfterSession
// compares against.
std::string TXmpp::NextID()
{
    ++s->idCounter;
    char text[16];
    std::snprintf(text, sizeof text, "%8.8u", s->idCounter);
    s->lastId = text;
    return s->lastId;
}

// The server itself: no "from", its domain, or our own bare address (RFC 6120 10.3.3).
bool TXmpp::fromServer(const std::string& from) const
{
    // An empty "from" means the server itself.
    if (from.empty())
        return true;
    const std::string bare = bareOf(from);
    // bareOf has already lower-cased the sender; it is accepted if it is the domain the stream
    // announced, the configured service domain, or the account's own bare address.
    return bare == LowerCase(s->serverDomain) || bare == LowerCase(m_settings.domain) || bare == LowerCase(m_jabberId);
}

bool TXmpp::fromServiceDomain(const std::string& from) const
{
    // Narrower than fromServer: only the configured domain matches, not the account's own address
    // or the stream's domain.
    return bareOf(from) == LowerCase(m_settings.domain);
}

void TXmpp::sendBind()
{
    TXMLTag iq("iq");
    iq.SetAttribute("type", "set");
    // The id is kept so that handleBindResult can tell the bind answer from other iqs.
    s->bindId = NextID();
    iq.SetAttribute("id", s->bindId);
    iq.AddTagNS("bind", std::string(NsBind))->AddBasicTag("resource", m_resource);
    // The deadline is set before sending, so a server that never answers ends the sign-in once
    // PhaseTimeout has passed.
    expectNext(m_clock.now() + PhaseTimeout);
    SendString(iq.GetXML());
}

void TXmpp::handleIq(const TXMLTag& iq)
{
    // Iqs arriving before SASL succeeds are dropped; until the session starts, only bind and
    // session answers are looked at.
    if (!s->authenticated)
        return;
    if (!s->sessionStarted)
        handleBindResult(iq);
    else
        handleIqAfterSession(iq);
}

// Bind and session answers, matched by their ids; a refusal ends the connection.
void TXmpp::handleBindResult(const TXMLTag& iq)
{
    const std::string id = iq.GetAttribute("id");
    const std::string type = iq.GetAttribute("type");
    // The emptiness checks stop an iq without an id from matching an id that has not been assigned
    // yet.
    const bool isBind = !s->bindId.empty() && id == s->bindId;
    const bool isSession = !s->sessionId.empty() && id == s->sessionId;
    if (!isBind && !isSession)
        return;
    if (type == "error") {
        writeLog(std::string(isBind ? "Resource bind" : "Session") + " refused by the chat server");
        raiseError(xeBind, errorCondition(iq));
        return;
    }
    // A get or set that happens to carry a pending id is ignored and does not count as the answer.
    if (type != "result")
        return;
    if (isBind) {
        // The full JID comes from <bind><jid>; if the server omits it, m_fullJid becomes empty.
        if (const TXMLTag* bind = iq.GetFirstTag("bind"))
            m_fullJid = bind->GetBasicText("jid");
        s->sessionId = NextID();
        expectNext(m_clock.now() + PhaseTimeout);
        SendString(stanza::wrap("iq", {{"type", "set"}, {"id", s->sessionId}},
                                stanza::empty("session", {{"xmlns", NsSession}})));
        return;
    }
    // Each discovery query gets a fresh id; the info query is sent last, so its id becomes lastId.
    // The renewed deadline makes discovery and the roster finish within PhaseTimeout.
    s->sessionStarted = true;
    expectNext(m_clock.now() + PhaseTimeout);
    for (std::string_view ns : {NsDiscoItems, NsDiscoInfo}) {
        const std::string id = NextID();
        SendString(stanza::wrap("iq", {{"type", "get"}, {"id", id}, {"to", s->serverDomain}},
                                stanza::empty("query", {{"xmlns", ns}})));
    }
}

void TXmpp::handleIqAfterSession(const TXMLTag& iq)
{
    const std::string id = iq.GetAttribute("id");
    const std::string from = iq.GetAttribute("from");
    const std::string to = iq.GetAttribute("to");
    const std::string type = iq.GetAttribute("type");
    // Only reqqv and ping gets are answered, with an empty result that swaps from and to and keeps
    // the id; other gets get no reply.
    if (type == "get") {
        const TXMLTag* reqqv = iq.GetFirstTag("reqqv");
        const TXMLTag* ping = iq.GetFirstTag("ping");
        if ((reqqv && reqqv->GetNamespace() == NsReqqv) || (ping && ping->GetNamespace() == NsPing)) {
            SendString(stanza::empty("iq", {{"from", to}, {"to", from}, {"id", id}, {"type", "result"}}));
        }
        return;
    }
    // Error iqs stop here, so a failed request never reaches OnReqOn and its id stays in
    // sentRequests.
    if (type != "result" && type != "set")
        return;
    // A reply with the ping id is consumed either way, but it clears the outstanding ping only
    // when it comes from the server; pingTimer treats a ping still set at its next tick as
    // unanswered.
    if (type == "result" && !s->pendingPingId.empty() && id == s->pendingPingId) {
        if (fromServer(from))
            s->pendingPingId.clear();
        return;
    }
    if (const TXMLTag* reqqv = iq.GetFirstTag("reqqv")) {
        if (!fromServiceDomain(from)) {
            writeLog("Ignored a request-channel stanza from " + from);
            return;
        }
        // A reply must answer a request this connection sent, once.
        if (type == "result" && s->sentRequests.erase(id) == 0) {
            writeLog("Ignored a reply for an unknown request id " + id);
            return;
        }
        // The id was already taken out of sentRequests, so a reply dropped while the application
        // closes cannot be delivered later; pushes (type "set") need no id match.
        if ((IsAppClosing && IsAppClosing()) || !OnReqOn)
            return;
        // Data() gives the trimmed text of the first text child of <reqqv>.
        OnReqOn(id, from, reqqv->Data(), type, m_clock.now());
        return;
    }
    if (const TXMLTag* query = iq.GetFirstTag("query")) {
        handleQuery(iq, *query);
        // This runs after handleQuery, so ids that it just issued (the info queries for discovered
        // items) count as lastId; only the answer to the newest query asks for the roster.
        if (!s->rosterLoaded && id == s->lastId && m_readyState == TXMPPReadyState::rsOnline)
            sendRosterRequest();
    }
}

void TXmpp::handleQuery(const TXMLTag& iq, const TXMLTag& query)
{
    const std::string from = iq.GetAttribute("from");
    const std::string ns = query.GetNamespace();
    if (ns == NsDiscoItems) {
        // The items list must come from exactly the stream's domain; this comparison is
        // case-sensitive, unlike fromServer.
        if (from != s->serverDomain)
            return;
        for (const TXMLTag* item : query.ChildTags()) {
            const std::string jid = item->GetAttribute("jid");
            // Children that are not <item>, and items without a jid, are skipped; every other item
            // gets its own info query.
            if (item->Name() != "item" || jid.empty())
                continue;
            const std::string id = NextID();
            SendString(stanza::wrap("iq", {{"type", "get"}, {"id", id}, {"to", jid}},
                                    stanza::empty("query", {{"xmlns", NsDiscoInfo}})));
        }
    } else if (ns == NsDiscoInfo) {
        for (const TXMLTag* child : query.ChildTags()) {
            if (child->Name() != "feature")
                continue;
            const std::string var = child->GetAttribute("var");
            // startKeepAlive ignores repeated calls, so several info answers that list ping start
            // it only once.
            if (var == NsPing)
                startKeepAlive();
            else if (var == NsRoster && !s->rosterLoaded)
                sendRosterRequest();
        }
    } else if (ns == NsRoster) {
        // Roster results and roster pushes are both accepted only from the server.
        if (!fromServer(from)) {
            writeLog("Ignored a roster from " + from);
            return;
        }
        handleRoster(query);
        // The first roster finishes the sign-in; later pushes only update entries.
        if (!s->rosterLoaded)
            completeSignIn();
    }
}

void TXmpp::sendRosterRequest()
{
    // The deadline is renewed, so the roster must arrive within PhaseTimeout of this request.
    expectNext(m_clock.now() + PhaseTimeout);
    const std::string id = NextID();
    SendString(stanza::wrap("iq", {{"type", "get"}, {"id", id}}, stanza::empty("query", {{"xmlns", NsRoster}})));
}

void TXmpp::completeSignIn()
{
    // rosterLoaded is set first so that later rosters do not complete the sign-in again, clearing
    // phaseDeadline stops the sign-in time-out, and clearing m_failedAttempts ends the back-off of
    // Login.
    s->rosterLoaded = true;
    s->phaseDeadline.reset();
    m_failedAttempts = 0;
    // SetPresence disconnects when the session is unauthenticated; handleIq only gets this far
    // when it is authenticated, so the presence is sent.
    SetPresence(TXMPPPresence::psChat, "");
    if (OnReadyAuthd)
        OnReadyAuthd();
    if (OnLogin)
        OnLogin();
}

void TXmpp::handleRoster(const TXMLTag& query)
{
    // Addresses are lower-cased and entries without a jid are skipped; a "remove" subscription
    // deletes the entry, and anything else adds or updates it using the first <group>.
    for (const TXMLTag* item : query.ChildTags()) {
        if (item->Name() != "item")
            continue;
        const std::string address = LowerCase(item->GetAttribute("jid"));
        if (address.empty())
            continue;
        if (item->GetAttribute("subscription") == "remove")
            m_roster.Delete(address);
        else
            m_roster.AddOrUpdate(item->GetBasicText("group"), item->GetAttribute("name"), address,
                                 item->GetAttribute("subscription"));
    }
    // handleQuery calls completeSignIn only after this, so OnRosterLoaded fires for the first
    // roster only.
    if (!s->rosterLoaded && OnRosterLoaded)
        OnRosterLoaded();
}

TRoster* TXmpp::FindRoster(const std::string& address, bool create)
{
    if (TRoster* found = m_roster.Find(address))
        return found;
    if (!create)
        return nullptr;
    // The new entry has an empty group and the subscription "none", and the list owns it; the
    // returned pointer is valid only while the entry stays in the list.
    return &m_roster.Append(std::make_unique<TRoster>("", TRosterList::nodeOf(address), address, "none"));
}

void TXmpp::handlePresence(const TXMLTag& presence)
{
    std::string address = LowerCase(presence.GetAttribute("from"));
    std::string resource;
    if (const auto slash = address.find('/'); slash != std::string::npos) {
        resource = Trim(address.substr(slash + 1));
        address = Trim(address.substr(0, slash));
    }
    const int type = PresenceTypeFromString(presence.GetAttribute("type"));
    if (equalsIgnoreCase(address, m_jabberId)) {
        // authenticated is cleared before the graceful close, so that SetPresence and
        // SendSubscription refuse from then on; other presences from the account itself are
        // ignored.
        if (resource == DefaultResource && (type == 1 || type == 7) && m_tcp->Connected()) {
            s->authenticated = false;
            Disconnect(false);
        }
        return;
    }
    if (domainOf(address) != LowerCase(m_settings.domain) || address.find('@') == std::string::npos)
        return; // friends are accounts of the service
    // An unknown sender in the service domain becomes a new entry.
    TRoster* item = FindRoster(address, true);
    if (!resource.empty())
        item->setResource(resource);
    const auto changeFor = [](bool changed) {
        return changed ? TXMPPRosterChangeType::rctSubscribe : TXMPPRosterChangeType::rctNone;
    };
    const std::uint8_t oldSubscription = item->Subscription();
    TXMPPRosterChangeType change = TXMPPRosterChangeType::rctNone;
    // Types 2, 3 and 4 change the subscription (4 also forces the entry offline), 5 and 7 end
    // without an event, and every other type is a presence update.
    switch (type) {
    case 2:
        item->setSubscription(subFrom);
        change = changeFor(oldSubscription != subFrom);
        break;
    case 3:
        item->setSubscription(subTo);
        change = changeFor(oldSubscription != subTo);
        break;
    case 4:
        item->setSubscription(subRemove);
        item->setPresenceOnly(TXMPPPresence::psOffline);
        change = changeFor(oldSubscription != subRemove);
        break;
    case 5:
    case 7:
        return;
    default: {
        // The status stays empty when there is no <status> element, so a missing status can be
        // told apart from an empty one.
        std::optional<std::string> status;
        if (presence.TagExists("status"))
            status = presence.GetBasicText("status");
        // Type 1, or a missing <show>, means offline; e.g. <presence><show>away</show></presence>
        // passes the text "away" to ShowFromString.
        const TXMPPPresence next = (type == 1 || !presence.TagExists("show"))
                                       ? TXMPPPresence::psOffline
                                       : ShowFromString(presence.GetBasicText("show"));
        const TXMPPPresence before = item->Presence();
        // One of several connections ending leaves the friend online.
        item->setResourcePresence(resource, next, status);
        // A change is reported only when the entry's overall presence moves, not the presence of
        // one resource.
        change = item->Presence() != before ? TXMPPRosterChangeType::rctPresence : TXMPPRosterChangeType::rctNone;
    }
    }
    // The event fires with rctNone too, whenever it is not a type that returned early.
    if (OnRosterChange)
        OnRosterChange(*item, change);
}

void TXmpp::handleMessage(const TXMLTag& message)
{
    if (!OnMessage)
        return;
    // The sender is passed as received, not lower-cased; subject and body are trimmed texts, and
    // the time is when the message arrived.
    OnMessage(message.GetAttribute("from"), message.GetBasicText("subject"), message.GetBasicText("body"),
              m_clock.now(), MessageTypeFromString(message.GetAttribute("type")));
}

void TXmpp::SetPresence(TXMPPPresence presence, const std::string& status)
{
    // Without authentication, any call closes the connection instead of sending.
    if (!s->authenticated) {
        Disconnect(false);
        return;
    }
    if (presence == TXMPPPresence::psOffline)
        SendString(stanza::empty("presence", {{"type", "unavailable"}}));
    else
        SendString(stanza::wrap("presence", {},
                                stanza::wrap("show", {}, ShowToString(presence))
                                    + stanza::wrap("status", {}, stanza::text(status))));
    // The stored presence changes only after the stanza has gone out.
    m_presence = presence;
}

bool TXmpp::SendSubscription(const std::string& address, const std::string& status, int code)
{
    // Only codes 2 to 5 are sent; other codes, or an unauthenticated session, return false and
    // send nothing.
    if (!s->authenticated || code < 2 || code > 5)
        return false;
    SendString(stanza::wrap("presence", {{"from", m_jabberId}, {"to", address}, {"type", PresenceTypeToString(code)}},
                            stanza::wrap("status", {}, stanza::text(status))));
    return true;
}

void TXmpp::SendPing()
{
    // The id is stored so that pingTimer and handleIqAfterSession know a reply is awaited; the iq
    // has no "to", so it goes to the server.
    s->pendingPingId = NextID();
    SendString(
        stanza::wrap("iq", {{"type", "get"}, {"id", s->pendingPingId}}, stanza::empty("ping", {{"xmlns", NsPing}})));
}

std::uint32_t TXmpp::SendReqqv(const std::string& payload)
{
    const std::string id = NextID();
    // Recording the id lets handleIqAfterSession deliver exactly one reply for it.
    s->sentRequests.insert(id);
    SendString(stanza::wrap("iq", {{"to", m_settings.domain}, {"type", "get"}, {"id", id}},
                            stanza::wrap("reqqv", {{"xmlns", NsReqqv}}, stanza::text(payload))));
    // This is the number behind the id string: for "00000007" it returns 7.
    return s->idCounter;
}

void TXmpp::startKeepAlive()
{
    if (s->keepAlive)
        return;
    s->keepAlive = true;
    // An old ping id is cleared so that the first tick sends a ping instead of taking it as a
    // timeout.
    s->pendingPingId.clear();
    s->nextPing = m_clock.now() + PingInterval;
    armTimer();
}

void TXmpp::pingTimer()
{
    // No pings or expiry of site presences happen before the session starts or while
    // m_waitResponde is set.
    if (!s->sessionStarted || m_waitResponde)
        return;
    const TimePoint now = m_clock.now();
    if (OnRosterChange) {
        for (int i = 0; i < m_roster.Count(); ++i) {
            TRoster* item = m_roster.GetItem(i);
            // A site presence that has not been renewed for more than SitePresenceAge goes
            // offline; e.g. one set 60 s ago is older than 50 s.
            if (item->Presence() == TXMPPPresence::psSite && now - item->presenceTime() > SitePresenceAge) {
                item->SetPresence(TXMPPPresence::psOffline, now);
                OnRosterChange(*item, TXMPPRosterChangeType::rctPresence);
            }
        }
    }
    if (s->pendingPingId.empty()) {
        SendPing();
        return;
    }
    // The ping sent on the previous tick is still unanswered, so the connection is cut at once and
    // a ping timeout is reported.
    s->pendingPingId.clear();
    Disconnect(true);
    raiseError(xePingTimeout, "ping-timeout");
}

} // namespace qv
