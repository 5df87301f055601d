// The pump: one cycle per step gives the first waiting interface that has work
// exactly one action, or, when none waits, one piece of application work.
#include "core/guarded_call.h"
#include "service/request/request.h"

#include <algorithm>

namespace qv {

// Every action runs guarded: one that throws must not stop the pump.

void TRequest::ProcessQueues()
{
    if (InterfaceQueue.empty()) {
        m_lookAgain = pumpIdle();
        return;
    }
    // Actions may change the queue; walk a copy and stop at the first action.
    // When every queued interface is passed over, each waits for something
    // that wakes the pacer when it ends (a compile, a reply, an animation).
    const auto queued = InterfaceQueue;
    for (IPumpInterface* interf : queued) {
        if (std::find(InterfaceQueue.begin(), InterfaceQueue.end(), interf) == InterfaceQueue.end())
            continue;
        if (pumpInterface(interf)) {
            m_lookAgain = true;
            return;
        }
    }
    m_lookAgain = false;
}

bool TRequest::pumpIdle()
{
    IPumpHost* host = m_wiring.host;
    bool started = false;
    guardedCall("pump start", [&] { started = host->startPending(); });
    if (started) {
        guardedCall("pump sound", [&] { host->playStartSound(); });
        return true;
    }
    if (!FriendQueue.empty()) {
        auto entries = std::move(FriendQueue);
        FriendQueue.clear();
        for (const std::string& entry : entries) {
            if (entry.starts_with('+'))
                guardedCall("pump friend", [&] { host->addFriend(entry.substr(1)); });
            else if (entry.starts_with('-'))
                guardedCall("pump friend", [&] { host->removeFriend(entry.substr(1)); });
        }
        return true;
    }
    bool shown = false;
    if (!host->appClosing())
        guardedCall("pump message", [&] { shown = host->showNextMessage(); });
    // A start or a message may have another behind it; only a step that found
    // nothing lets the pacer rest.
    return shown;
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
        guardedCall("pump click", [&] { I->processPostedClick(); });
        return true;
    }
    if (state == InterfaceState::IdleWait && !I->isBusy()) {
        guardedCall("pump idle", [&] { I->whenIdle(); });
        return true;
    }
    if (I->hasPendingTab()) {
        guardedCall("pump tab", [&] { I->applyTab(); });
        if (I->state() == InterfaceState::Running && !I->hasQueuedEvents())
            RemoveInterface(I);
        return true;
    }
    bool replayed = false;
    guardedCall("pump event", [&] { replayed = I->replayQueuedEvent(); });
    if (replayed)
        return true;

    switch (state) {
    case InterfaceState::DownloadContent:
    case InterfaceState::ContentReady:
    case InterfaceState::CompileRequested:
    case InterfaceState::Executed:
        guardedCall("pump state", [&] { I->processState(); });
        return true;
    case InterfaceState::Failed:
        InterfaceQueue.clear();
        if (m_wiring.xmpp)
            guardedCall("pump disconnect", [&] { m_wiring.xmpp->disconnect(false); });
        return true;
    case InterfaceState::RestartRequested:
        guardedCall("pump restart", [&] { I->doRestart(); });
        return true;
    case InterfaceState::StartRequested:
        guardedCall("pump start", [&] { I->reloadByStartName(); });
        return true;
    case InterfaceState::Running:
        removeFromQueueUnlessEvents(I);
        guardedCall("pump show", [&] {
            I->showInterface();
            I->doInitialized();
        });
        return true;
    case InterfaceState::WaitingForServer:
        removeFromQueueUnlessEvents(I);
        guardedCall("pump initialized", [&] { I->doInitialized(); });
        return true;
    case InterfaceState::Closing:
        // While its compile still runs it cannot be freed; the interfaces
        // behind it must not wait for that, so it is passed over.
        if (I->isCompiling())
            return false;
        RemoveInterface(I);
        DropRequests(I->interfaceId());
        guardedCall("pump free", [&] { m_wiring.host->freeInterface(I); });
        return true;
    default:
        return false; // Compiling, Created, Downloading, OpeningWindow, IdleWait while busy
    }
}

} // namespace qv
