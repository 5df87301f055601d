// What the request thread's pump needs from an interface object and from the
// application around it. The script host implements these; keeping them here
// lets the service sit below the script host and be tested with fakes.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The state of an interface; the pump decides on it. 0 and 1 are not used.
enum class InterfaceState : std::uint8_t {
    Created = 2,
    DownloadContent = 3,
    Downloading = 4,
    ContentReady = 5,
    OpeningWindow = 6,
    CompileRequested = 7,
    Compiling = 8,
    Executed = 9,
    Running = 10,
    WaitingForServer = 11,
    Closing = 12,
    Failed = 13,
    RestartRequested = 14,
    StartRequested = 15,
    IdleWait = 16,
};

// One interface as the pump sees it. Every action may throw; the pump catches.
class IPumpInterface {
public:
    virtual ~IPumpInterface() = default;

    virtual std::int32_t interfaceId() const = 0;
    virtual InterfaceState state() const = 0;

    virtual bool hasPendingClick() const = 0;
    virtual void processPostedClick() = 0;
    virtual bool isBusy() const = 0;
    virtual void whenIdle() = 0;
    // Table games only: a pending tab change and queued incoming events.
    virtual bool hasPendingTab() const { return false; }
    virtual void applyTab() { }
    virtual bool hasQueuedEvents() const { return false; }
    virtual bool replayQueuedEvent() { return false; }

    virtual void processState() = 0;
    virtual void doRestart() = 0;
    virtual void reloadByStartName() = 0;
    virtual void showInterface() = 0;
    virtual void doInitialized() = 0;
    virtual bool isCompiling() const = 0;
};

// The application around the pump: what it does when no interface waits, and
// who frees a closed interface.
class IPumpHost {
public:
    virtual ~IPumpHost() = default;

    virtual bool appClosing() const = 0;
    // Starts the next start the service returned after sign-in; true when it did.
    virtual bool startPending() = 0;
    virtual void playStartSound() = 0;
    // Shows the first queued message when the message window is free; true when
    // a message was shown.
    virtual bool showNextMessage() = 0;
    // Frees a closed interface (its destructor leaves the queue by itself).
    virtual void freeInterface(IPumpInterface* interf) = 0;
    virtual void addFriend(const std::string& account) = 0;
    virtual void removeFriend(const std::string& account) = 0;
};

} // namespace qv
