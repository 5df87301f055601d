// The pump: one cycle per step gives the first waiting interface that has work
// exactly one action, or, when none waits, one piece of application work.
#include "core/log.h"
#include "service/request/request.h"

#include <algorithm>
#include <exception>

namespace qv {

namespace {

// A pump action that throws must not stop the pump or reach the worker.
template<typename Fn>
void pumpAction(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        writeLog(std::string("Pump ") + what + ": " + e.what());
    } catch (...) {
        writeLog(std::string("Pump ") + what + ": unknown error");
    }
}

} // namespace

void TRequest::ProcessQueues()
{
    if (InterfaceQueue.empty()) {
        pumpIdle();
        return;
    }
    // Actions may change the queue; walk a copy and stop at the first action.
    const auto queued = InterfaceQueue;
    for (IPumpInterface* interf : queued) {
        if (std::find(InterfaceQueue.begin(), InterfaceQueue.end(), interf) == InterfaceQueue.end())
            continue;
        if (pumpInterface(interf))
            return;
    }
}

void TRequest::pumpIdle()
{
    IPumpHost* host = m_wiring.host;
    bool started = false;
    pumpAction("start", [&] { started = host->startPending(); });
    if (started) {
        pumpAction("sound", [&] { host->playStartSound(); });
        return;
    }
    if (!FriendQueue.empty()) {
        auto entries = std::move(FriendQueue);
        FriendQueue.clear();
        for (const std::string& entry : entries) {
            if (entry.starts_with('+'))
                pumpAction("friend", [&] { host->addFriend(entry.substr(1)); });
            else if (entry.starts_with('-'))
                pumpAction("friend", [&] { host->removeFriend(entry.substr(1)); });
        }
        return;
    }
    if (!host->appClosing())
        pumpAction("message", [&] { host->showNextMessage(); });
}

void TRequest::removeFromQueueUnlessEvents(IPumpInterface* interf)
{
    if (!interf->hasQueuedEvents())
        RemoveInterface(interf);
}

// Applies the first rule that matches; false means "go on with the next".
bool TRequest::pumpInterface(IPumpInterface* I)
{
    const InterfaceState state = I->state();
    if (I->hasPendingClick()) {
        RemoveInterface(I);
        pumpAction("click", [&] { I->processPostedClick(); });
        return true;
    }
    if (state == InterfaceState::IdleWait && !I->isBusy()) {
        pumpAction("idle", [&] { I->whenIdle(); });
        return true;
    }
    if (I->hasPendingTab()) {
        pumpAction("tab", [&] { I->applyTab(); });
        if (I->state() == InterfaceState::Running && !I->hasQueuedEvents())
            RemoveInterface(I);
        return true;
    }
    bool replayed = false;
    pumpAction("event", [&] { replayed = I->replayQueuedEvent(); });
    if (replayed)
        return true;

    switch (state) {
    case InterfaceState::DownloadContent:
    case InterfaceState::ContentReady:
    case InterfaceState::CompileRequested:
    case InterfaceState::Executed:
        pumpAction("state", [&] { I->processState(); });
        return true;
    case InterfaceState::Failed:
        InterfaceQueue.clear();
        if (m_wiring.xmpp)
            pumpAction("disconnect", [&] { m_wiring.xmpp->disconnect(false); });
        return true;
    case InterfaceState::RestartRequested:
        pumpAction("restart", [&] { I->doRestart(); });
        return true;
    case InterfaceState::StartRequested:
        pumpAction("start", [&] { I->reloadByStartName(); });
        return true;
    case InterfaceState::Running:
        removeFromQueueUnlessEvents(I);
        pumpAction("show", [&] {
            I->showInterface();
            I->doInitialized();
        });
        return true;
    case InterfaceState::WaitingForServer:
        removeFromQueueUnlessEvents(I);
        pumpAction("initialized", [&] { I->doInitialized(); });
        return true;
    case InterfaceState::Closing:
        if (!I->isCompiling()) {
            RemoveInterface(I);
            DropRequests(I->interfaceId());
            pumpAction("free", [&] { m_wiring.host->freeInterface(I); });
        }
        return true;
    default:
        return false; // Compiling, Created, Downloading, OpeningWindow, IdleWait while busy
    }
}

} // namespace qv
