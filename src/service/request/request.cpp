/*
 * Queues requests to the service, sends them over the xmpp connection once it is online, matches
 * replies to them, times them out, and keeps the queue of interfaces for the pump. AddRequest
 * builds each request's text into PendingRequests; SyncStep, called repeatedly, first starts a
 * wanted reconnect, then moves pending requests to SentRequests through SendPacked, then checks
 * time-outs, and returns a pause that pauseAfterStep may lengthen. XmppReqOn gives pushes to
 * onServerMessage and replies to ReceiveReply, which applies the reply headers before finding the
 * request by its ID. A request whose callback runs is marked Busy and the drop functions leave it
 * alone.
 */
#include "service/request/request.h"

#include "core/log.h"
#include "core/outside_names.h"
#include "core/packing.h"
#include "service/request/request_text.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace qv {

namespace {

// Runs one outside call (a script's method, a push handler) so that nothing it
// throws reaches the request thread or the socket worker.
template <typename Fn>
void guarded(std::string_view where, Fn&& fn)
{
    // Any exception, std or not, is logged under the given place and the caller continues as if fn
    // had returned.
    try {
        fn();
    } catch (const std::exception& e) {
        writeLog(std::string(where) + ": " + e.what());
    } catch (...) {
        writeLog(std::string(where) + ": unknown error");
    }
}

std::string requestName(const TReqPacked& r)
{
    return r.Module + "/" + r.Action;
}

} // namespace

std::string corePack(std::string_view text)
{
    return PackText(text);
}

std::optional<std::string> coreUnpack(std::string_view packed)
{
    // UnpackText signals failure with the text "err", which becomes an empty optional here.
    std::string text = UnpackText(packed, MaxPackedMessage * 4);
    if (text == "err")
        return std::nullopt;
    return text;
}

TRequest::TRequest(RequestWiring wiring)
    : m_wiring(std::move(wiring))
{ }

TRequest::~TRequest() = default;

bool TRequest::AddRequest(std::int64_t key, TReqResultEvent onResult, std::string_view module, std::string_view action,
                          std::string_view extra, const std::vector<std::string>& params, TReqDataEvent onData)
{
    // Only a "get" request carries a hash line: the stored hash of the content folder named by
    // module, or nullopt when the folder name is not plain or no reader is wired.
    std::optional<std::string> line;
    if (action == "get") {
        // The module names a content folder; an unsafe one has no hash to send.
        const std::string folder = contentFolderName(module);
        std::optional<std::string> stored;
        if (isPlainName(folder) && m_wiring.readContentHash)
            stored = m_wiring.readContentHash(folder);
        line = hashLine(stored ? std::optional<std::string_view>(*stored) : std::nullopt, extra);
    }
    auto request = std::make_unique<TReqPacked>();
    request->Key = key;
    request->Module = module;
    request->Action = action;
    request->Text = composeRequestText(module, action, line, params);
    request->OnResult = std::move(onResult);
    request->OnData = std::move(onData);
    // Set at queueing; SendPacked sets it again, so the time-out counts from the send.
    request->Time = m_wiring.clock->now();
    PendingRequests.push_back(std::move(request));
    if (m_wiring.xmpp)
        m_wiring.xmpp->setWaitResponde(true);
    work();
    // Always true; the request is only queued here and sent by a later SyncStep.
    return true;
}

void TRequest::DropRequests(std::int64_t key)
{
    // A Busy request is in the middle of its callback, which still uses it, so erasing it would
    // destroy it under that callback.
    auto dropped = [key](const auto& r) { return r->Key == key && !r->Busy; };
    std::erase_if(PendingRequests, dropped);
    std::erase_if(SentRequests, dropped);
}

void TRequest::DropAllRequests()
{
    auto dropped = [](const auto& r) { return !r->Busy; };
    std::erase_if(PendingRequests, dropped);
    std::erase_if(SentRequests, dropped);
}

void TRequest::AddInterface(IPumpInterface* interf)
{
    // A pointer already queued keeps its place; AddInterface appends, InsertInterface puts at the
    // front, and both call work either way.
    if (std::find(InterfaceQueue.begin(), InterfaceQueue.end(), interf) == InterfaceQueue.end())
        InterfaceQueue.push_back(interf);
    work();
}

void TRequest::InsertInterface(IPumpInterface* interf)
{
    if (std::find(InterfaceQueue.begin(), InterfaceQueue.end(), interf) == InterfaceQueue.end())
        InterfaceQueue.insert(InterfaceQueue.begin(), interf);
    work();
}

void TRequest::RemoveInterface(IPumpInterface* interf)
{
    // Idle work (a start, a message, friends) waits for an empty queue.
    if (std::erase(InterfaceQueue, interf) > 0)
        work();
}

bool TRequest::online() const
{
    return m_wiring.xmpp && m_wiring.xmpp->readyState() == XmppReadyState::Online;
}

bool TRequest::downAndWanted() const
{
    // True only when the connection is fully down (offline with no socket), the application is not
    // closing, the request object is not terminated and a reconnect was asked for.
    const auto* xmpp = m_wiring.xmpp;
    return xmpp && xmpp->readyState() == XmppReadyState::Offline && !xmpp->socketConnected()
           && !m_wiring.host->appClosing() && !m_terminated && ReconnectWanted;
}

bool TRequest::onlyRepliesAwaited() const
{
    // Nothing is left to send or to do except waiting for replies already sent.
    return PendingRequests.empty() && FriendQueue.empty() && !ReconnectWanted && !m_lookAgain;
}

bool TRequest::atRest() const
{
    return onlyRepliesAwaited() && SentRequests.empty();
}

std::uint32_t TRequest::pauseAfterStep(std::uint32_t stepPause) const
{
    using std::chrono::milliseconds;
    // The clamp keeps a wait below UntilWoken, which means sleep until woken, and turns a deadline
    // already past into 0, which the max with stepPause then replaces.
    const auto clampedMs = [](milliseconds wait) {
        return static_cast<std::uint32_t>(std::clamp<milliseconds::rep>(wait.count(), 0, UntilWoken - 1));
    };
    if (atRest())
        return UntilWoken;
    if (onlyRepliesAwaited() && online()) {
        // SentRequests is not empty here: atRest was false while onlyRepliesAwaited is true.
        auto first = SentRequests.front()->Time;
        for (const auto& r : SentRequests)
            first = std::min(first, r->Time);
        // A request times out once more than RequestTimeout has passed.
        const auto due = first + RequestTimeout + milliseconds(1);
        return std::max(stepPause, clampedMs(std::chrono::ceil<milliseconds>(due - m_wiring.clock->now())));
    }
    if (stepPause == IdlePauseMs && downAndWanted())
        return std::max(stepPause, clampedMs(m_wiring.xmpp->reconnectDelay()));
    return stepPause;
}

std::uint32_t TRequest::SyncStep()
{
    auto* xmpp = m_wiring.xmpp;
    const bool wanted = downAndWanted();
    // The count skips 0 on wrapping; login is tried only on odd counts, so at most on every other
    // step that finds the connection down and wanted.
    if (wanted && ++ReconnectCount == UINT32_MAX)
        ReconnectCount = 1;

    if (wanted && ReconnectCount % 2 == 1) {
        // Cleared before the login, so another attempt needs ReconnectWanted set again.
        ReconnectWanted = false;
        guarded("Login", [&] { xmpp->login(); });
        return 0;
    }
    if (xmpp && !PendingRequests.empty() && online()) {
        // Conditions are checked again per request because SendPacked disconnects on a send error,
        // which ends online() and leaves the rest pending.
        while (!m_terminated && !m_wiring.host->appClosing() && !PendingRequests.empty() && online()) {
            SentRequests.push_back(std::move(PendingRequests.front()));
            PendingRequests.erase(PendingRequests.begin());
            SendPacked(*SentRequests.back());
        }
        return 0;
    }
    // Time-outs are checked only while online with presence not offline, so an offline spell does
    // not fail requests by itself.
    if (xmpp && !SentRequests.empty() && online() && !xmpp->presenceOffline()) {
        CheckTimeouts();
        ProcessQueues();
        xmpp->setWaitResponde(!SentRequests.empty());
        return 0;
    }
    if (xmpp) {
        xmpp->setWaitResponde(!SentRequests.empty());
        const auto state = xmpp->readyState();
        const std::uint32_t pause =
            (state == XmppReadyState::Offline || state == XmppReadyState::Online) ? IdlePauseMs : 0;
        ProcessQueues();
        return pause;
    }
    return IdlePauseMs;
}

void TRequest::SendPacked(TReqPacked& request)
{
    try {
        // Without a language source the envelope says "en".
        const std::string language = m_wiring.languageCode ? m_wiring.languageCode() : "en";
        const std::string envelope = buildEnvelope(language, request.Kind, request.Text);
        // The ID from sendReqqv is what ReceiveReply matches a reply against.
        request.ID = m_wiring.xmpp->sendReqqv(m_wiring.pack(envelope));
        request.Time = m_wiring.clock->now();
    } catch (const std::exception& e) {
        // Any send error drops the connection and reports code 115; the request then gets no
        // rsSend result.
        m_wiring.xmpp->disconnect(true);
        if (m_wiring.onError)
            guarded("XmppError", [&] { m_wiring.onError(115, e.what()); });
        return;
    }
    if (request.OnResult)
        callResult(request, TReqStatus::rsSend, request.Kind);
}

void TRequest::callResult(TReqPacked& request, TReqStatus status, const std::string& body)
{
    // Busy covers the callback so DropRequests, DropAllRequests and CheckTimeouts leave this
    // request alone meanwhile.
    request.Busy = true;
    const std::string name = requestName(request);
    guarded("Request result " + name, [&] { request.OnResult(status, name, body); });
    request.Busy = false;
}

void TRequest::eraseRequest(std::vector<std::unique_ptr<TReqPacked>>& list, const TReqPacked* request)
{
    std::erase_if(list, [request](const auto& r) { return r.get() == request; });
}

void TRequest::CheckTimeouts()
{
    // At most one expired request is handled per pass and the scan restarts from the front, since
    // erasing shifts the indices and the callback may change SentRequests.
    bool again = true;
    while (again) {
        again = false;
        const auto now = m_wiring.clock->now();
        for (std::size_t i = 0; i < SentRequests.size(); ++i) {
            TReqPacked* r = SentRequests[i].get();
            // A Busy request gets a fresh Time and ends the pass, so requests after it are not
            // checked in this call.
            if (r->Busy) {
                r->Time = now;
                break;
            }
            // Strict '>': a request exactly RequestTimeout old is not yet expired.
            if (now - r->Time > RequestTimeout) {
                if (r->OnResult)
                    callResult(*r, TReqStatus::rsFail, std::string());
                eraseRequest(SentRequests, r);
                again = !SentRequests.empty();
                break;
            }
        }
        if (m_terminated || m_wiring.host->appClosing() || !online() || m_wiring.xmpp->presenceOffline())
            return;
    }
}

void TRequest::XmppReqOn(const std::string& id, const std::string& from, const std::string& msg,
                         const std::string& rType)
{
    // work runs for every iq, before any check on it.
    work();
    guarded("Request iq", [&] {
        // Oversized messages are refused before unpacking.
        if (msg.size() > MaxPackedMessage) {
            writeLog("Request iq from " + from + " refused: " + std::to_string(msg.size()) + " bytes");
            return;
        }
        // "set" marks a push from the service; any other type is a reply to a sent request. Pushes
        // are ignored when no handler is wired.
        if (rType == "set") {
            if (!m_wiring.onServerMessage)
                return;
            const auto unpacked = m_wiring.unpack(msg);
            if (!unpacked) {
                writeLog("Push from " + from + " does not unpack");
                return;
            }
            m_wiring.onServerMessage(from, unwrapPush(*unpacked));
            return;
        }
        // An empty id becomes reply 0; any other id must be entirely decimal and fit 64 bits
        // unsigned, so "42" gives 42 and "4a" or "-1" is refused.
        std::uint64_t number = 0;
        const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
        if (!id.empty() && (ec != std::errc() || end != id.data() + id.size())) {
            writeLog("Reply with an identifier that is no number: " + id);
            return;
        }
        ReceiveReply(number, msg);
    });
}

void TRequest::ReceiveReply(std::uint64_t id, const std::string& packed)
{
    const auto unpacked = m_wiring.unpack(packed);
    if (!unpacked) {
        writeLog("Reply " + std::to_string(id) + " does not unpack");
        return;
    }
    std::string body(trimControls(*unpacked));
    // The headers count even for a reply that comes too late (its request timed
    // out) or to a dropped request: they carry the user's name, runits and
    // update offers. The client has already checked that the reply comes from
    // the service and answers an iq it sent.
    const ReplyHeaders headers = parseReplyHeaders(body);
    if (m_wiring.applyHeaders)
        guarded("Reply headers", [&] { m_wiring.applyHeaders(headers); });
    // A reply with no matching ID still had its headers applied above.
    auto it = std::find_if(SentRequests.begin(), SentRequests.end(), [id](const auto& r) { return r->ID == id; });
    if (it == SentRequests.end()) {
        writeLog("Reply " + std::to_string(id) + " matches no waiting request; only its headers apply");
        return;
    }
    TReqPacked* r = it->get();

    r->Busy = true;
    // OnData runs only for "get" requests, with the body after the headers were removed, and Busy
    // keeps drops away meanwhile.
    if (r->Action == "get" && r->OnData)
        guarded("Request data " + requestName(*r), [&] { r->OnData(body); });
    r->Busy = false;
    if (r->OnResult)
        callResult(*r, body == "err" ? TReqStatus::rsFail : TReqStatus::rsReply, body);
    // Erased only after its result callback returns, so the callback can still use the request.
    eraseRequest(SentRequests, r);
}

} // namespace qv
