// The request thread: keeps the scripts' requests, sends them while the XMPP
// session is online, matches replies, times requests out, hands pushes on, and
// paces every interface through the pump. All lists are main-thread data; the
// steps run on the main loop, paced by RequestPacer.
#pragma once

#include "core/clock.h"
#include "core/glob.h"
#include "service/request/pump_interface.h"
#include "service/request/reply_headers.h"
#include "service/request/request_xmpp.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class TReqStatus : std::uint8_t {
    rsSend,
    rsReply,
    rsFail
};

// The user's own presence, by ordinal as the XMPP client sends it.
enum class TUserPresence : std::uint8_t {
    psOffline,
    psAway,
    psOnline,
    psWait,
    psPlay
};

using TReqResultEvent = std::function<void(TReqStatus status, const std::string& name, const std::string& body)>;
using TReqDataEvent = std::function<void(std::string& body)>;

inline constexpr std::uint32_t IdlePauseMs = 100;
// A pause with no end: the pacer sleeps until new work wakes it.
inline constexpr std::uint32_t UntilWoken = UINT32_MAX;

struct TReqPacked {
    std::uint64_t ID = 0;
    std::int64_t Key = 0;
    std::string Module, Action, Kind = "interf", Text;
    TReqResultEvent OnResult;
    TReqDataEvent OnData;
    bool Busy = false;
    std::chrono::steady_clock::time_point Time;
};

// PackText, and UnpackText with its "err" turned into nothing.
std::string corePack(std::string_view text);
std::optional<std::string> coreUnpack(std::string_view packed);

// What the request thread needs that others own. Every member must be set
// before the first step, except the optional events.
struct RequestWiring {
    IRequestXmpp* xmpp = nullptr;
    IPumpHost* host = nullptr;
    SteadyClock* clock = &SteadyClock::system();
    // The packed text of the core by default; nothing when a text does not unpack.
    std::function<std::string(std::string_view)> pack = corePack;
    std::function<std::optional<std::string>(std::string_view)> unpack = coreUnpack;
    std::function<std::string()> languageCode;
    // Reads the content hash file of a content folder name; nothing when absent.
    std::function<std::optional<std::string>(const std::string& folder)> readContentHash;
    std::function<void(const ReplyHeaders&)> applyHeaders;
    std::function<void(const std::string& from, const std::string& msg)> onServerMessage;
    std::function<void(int code, const std::string& text)> onError;
};

class TRequest {
public:
    explicit TRequest(RequestWiring wiring);
    ~TRequest();
    TRequest(const TRequest&) = delete;
    TRequest& operator=(const TRequest&) = delete;

    // Composes the request and queues it; always true.
    bool AddRequest(std::int64_t key, TReqResultEvent onResult, std::string_view module, std::string_view action,
                    std::string_view extra, const std::vector<std::string>& params, TReqDataEvent onData = {});
    // Drops every request of key that is not in one of its methods, unreported.
    void DropRequests(std::int64_t key);
    // Frees every request that is not in one of its methods (connection lost).
    void DropAllRequests();

    void AddInterface(IPumpInterface* interf);
    void InsertInterface(IPumpInterface* interf);
    void RemoveInterface(IPumpInterface* interf);
    void QueueFriend(std::string entry)
    {
        FriendQueue.push_back(std::move(entry));
        work();
    }

    // One step on the main thread; returns the pause to sleep before the next.
    std::uint32_t SyncStep();
    void ProcessQueues();
    void CheckTimeouts();

    // From the XMPP client: a request iq with type rType ("set" for a push).
    void XmppReqOn(const std::string& id, const std::string& from, const std::string& msg, const std::string& rType);
    void ReceiveReply(std::uint64_t id, const std::string& packed);

    void setReconnectWanted(bool wanted)
    {
        ReconnectWanted = wanted;
        if (wanted)
            work();
    }
    bool reconnectWanted() const { return ReconnectWanted; }
    void setReconnectCount(std::uint32_t count) { ReconnectCount = count; }
    std::uint32_t reconnectCount() const { return ReconnectCount; }
    void terminate() { m_terminated = true; }
    bool terminated() const { return m_terminated; }

    const std::vector<std::unique_ptr<TReqPacked>>& pendingRequests() const { return PendingRequests; }
    const std::vector<std::unique_ptr<TReqPacked>>& sentRequests() const { return SentRequests; }
    const std::vector<IPumpInterface*>& interfaceQueue() const { return InterfaceQueue; }
    const RequestWiring& wiring() const { return m_wiring; }

    // Nothing to do until something new comes: no request is pending or
    // outstanding, no friend change or reconnection is wanted, no work came
    // since the last pump cycle and that cycle found nothing to do. Interfaces
    // may still wait in the queue for a compile or a reply: each of those
    // wakes the pacer when it ends.
    bool atRest() const;
    // The pause before the next step, given the one SyncStep returned. At rest
    // there is none to wait for (UntilWoken): new work wakes the pacer. When
    // only replies are awaited, the wait lasts until the first request would
    // time out, as a reply wakes the pacer too; and a wanted reconnection that
    // the client holds back waits for its back-off. Else the step's pause.
    std::uint32_t pauseAfterStep(std::uint32_t stepPause) const;
    // Called whenever new work arrives, so a pacer at rest takes the next step now.
    void setOnWork(std::function<void()> onWork) { m_onWork = std::move(onWork); }
    // Work that the request thread does not keep itself arrived (a message
    // waits for the message window, a start is pending): the pacer takes a
    // step now.
    void wake() { work(); }

private:
    void SendPacked(TReqPacked& request);
    bool downAndWanted() const;
    // Nothing pending and the last pump cycle found nothing; replies may be awaited.
    bool onlyRepliesAwaited() const;
    bool online() const;
    void callResult(TReqPacked& request, TReqStatus status, const std::string& body);
    void eraseRequest(std::vector<std::unique_ptr<TReqPacked>>& list, const TReqPacked* request);
    // One piece of application work; false when there was none.
    bool pumpIdle();
    bool pumpInterface(IPumpInterface* interf);
    void removeFromQueueUnlessEvents(IPumpInterface* interf);
    void work()
    {
        m_lookAgain = true;
        if (m_onWork)
            m_onWork();
    }

    RequestWiring m_wiring;
    bool m_terminated = false;
    bool ReconnectWanted = false;
    std::uint32_t ReconnectCount = 0;
    std::vector<IPumpInterface*> InterfaceQueue;
    std::vector<std::unique_ptr<TReqPacked>> PendingRequests;
    std::vector<std::unique_ptr<TReqPacked>> SentRequests;
    std::vector<std::string> FriendQueue;
    std::function<void()> m_onWork;
    // The next pump cycle may find something to do: the last one acted, or new
    // work came since. A cycle that finds nothing clears it; work that comes
    // during that very cycle is the pacer's to catch (it steps again at once).
    bool m_lookAgain = true;
};

// Packed replies and pushes above this size are refused before unpacking.
inline constexpr std::size_t MaxPackedMessage = 16u * 1024u * 1024u;

} // namespace qv
