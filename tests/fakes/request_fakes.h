// Fakes for the request channel's seams: a scriptable XMPP client, the pump's
// host, a pump interface, a readable packer and a hand-driven clock.
#pragma once

#include "core/clock.h"
#include "service/request/request.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

// "Packing" that keeps the text readable: a prefix, and unpacking that gives
// lines ended by CR LF each, as the real unpacking does.
inline std::string fakePack(std::string_view text)
{
    // Packing only adds the "P:" prefix, which fakeUnpack requires.
    return "P:" + std::string(text);
}

inline std::optional<std::string> fakeUnpack(std::string_view packed)
{
    // Text without the prefix gives nullopt, which is the result for a failed unpack.
    if (!packed.starts_with("P:"))
        return std::nullopt;
    packed.remove_prefix(2);
    std::string out;
    std::size_t start = 0;
    // The loop runs one position past the end so that a last line with no terminator is still
    // emitted; a CR LF pair is one break, and a lone CR or LF each end a line, e.g. "P:a\nb" gives
    // "a\r\nb\r\n" and "P:a\n\nb" gives "a\r\n\r\nb\r\n".
    for (std::size_t i = 0; i <= packed.size(); ++i) {
        if (i < packed.size() && packed[i] != '\r' && packed[i] != '\n')
            continue;
        // Nothing follows the last break, so no empty line is added: "P:a\r\n" gives just "a\r\n",
        // and "P:" gives an empty string, not nullopt.
        if (i == packed.size() && start == i)
            break;
        out.append(packed.substr(start, i - start)).append("\r\n");
        // Steps over the LF of a CR LF pair, so the pair does not produce an extra empty line.
        if (i + 1 < packed.size() && packed[i] == '\r' && packed[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return out;
}

struct FakeXmpp : IRequestXmpp {
    XmppReadyState state = XmppReadyState::Online;
    bool offlinePresence = false;
    bool connected = true;
    bool waiting = false;
    bool failSend = false;
    int logins = 0;
    std::vector<bool> disconnects; // the immediate flag of each call
    std::vector<std::string> sent;
    // Ids start at 100 and grow by one per packet that is sent; a failed send uses no id.
    std::uint64_t nextId = 100;

    XmppReadyState readyState() const override { return state; }
    bool presenceOffline() const override { return offlinePresence; }
    bool socketConnected() const override { return connected; }
    // reconnectDelay answers this value, which is zero unless a test sets it.
    std::chrono::milliseconds backoff{0};
    void login() override { ++logins; }
    std::chrono::milliseconds reconnectDelay() const override { return backoff; }
    void disconnect(bool immediate) override { disconnects.push_back(immediate); }
    std::uint64_t sendReqqv(const std::string& packed) override
    {
        // The throw comes before anything is recorded, so sent holds only the packets that went
        // out.
        if (failSend)
            throw std::runtime_error("socket closed");
        sent.push_back(packed);
        return nextId++;
    }
    void setWaitResponde(bool w) override { waiting = w; }
    bool waitResponde() const override { return waiting; }
    void ping() override { }
};

struct FakePumpHost : IPumpHost {
    bool closing = false;
    // A budget: startPending answers true this many times, counting down, and false once it
    // reaches zero.
    int pendingStarts = 0;
    int sounds = 0;
    int messagesShown = 0;
    std::vector<std::string> log;
    std::vector<IPumpInterface*> freed;

    bool appClosing() const override { return closing; }
    bool startPending() override
    {
        if (pendingStarts == 0)
            return false;
        --pendingStarts;
        return true;
    }
    void playStartSound() override { ++sounds; }
    bool messageWaits = true; // what showNextMessage answers
    bool showNextMessage() override
    {
        // Every call is counted, whatever messageWaits answers.
        ++messagesShown;
        return messageWaits;
    }
    void freeInterface(IPumpInterface* i) override { freed.push_back(i); }
    // Friend changes share one log, with a "+" or "-" prefix, e.g. addFriend("bob") logs "+bob".
    void addFriend(const std::string& a) override { log.push_back("+" + a); }
    void removeFriend(const std::string& a) override { log.push_back("-" + a); }
};

// An interface that records which action the pump chose.
struct FakePumpInterface : IPumpInterface {
    std::int32_t id = 1;
    InterfaceState st = InterfaceState::Created;
    bool click = false, busy = false, compiling = false, tab = false, events = false;
    bool throwOnAction = false;
    std::vector<std::string> actions;

    void record(const char* a)
    {
        // The action is appended before the throw, so an action that fails still shows in actions.
        actions.emplace_back(a);
        if (throwOnAction)
            throw std::runtime_error("script error");
    }
    std::int32_t interfaceId() const override { return id; }
    InterfaceState state() const override { return st; }
    bool hasPendingClick() const override { return click; }
    // The comma operator clears the pending flag before recording, so the flag stays cleared even
    // when record throws.
    void processPostedClick() override { click = false, record("click"); }
    bool isBusy() const override { return busy; }
    void whenIdle() override { record("idle"); }
    bool hasPendingTab() const override { return tab; }
    void applyTab() override { tab = false, record("tab"); }
    bool hasQueuedEvents() const override { return events; }
    // Replaying does not clear events, so this keeps answering true until the test sets events to
    // false.
    bool replayQueuedEvent() override
    {
        if (!events)
            return false;
        record("replay");
        return true;
    }
    void processState() override { record("state"); }
    void doRestart() override { record("restart"); }
    void reloadByStartName() override { record("reload"); }
    void showInterface() override { record("show"); }
    void doInitialized() override { record("initialized"); }
    bool isCompiling() const override { return compiling; }
};

// A request thread wired to fakes.
struct RequestFixture {
    ManualClock clock;
    FakeXmpp xmpp;
    FakePumpHost host;
    std::vector<std::pair<std::string, std::string>> pushes;
    std::vector<ReplyHeaders> headers;
    std::vector<std::pair<int, std::string>> errors;
    std::optional<std::string> storedHash;
    // Declared last, so every member that wiring() points at is already constructed when the
    // request is built.
    TRequest request{wiring()};

    RequestWiring wiring()
    {
        // The pointers and the lambdas' captured this refer to this fixture's members, so any
        // wiring made here stays tied to this object.
        RequestWiring w;
        w.xmpp = &xmpp;
        w.host = &host;
        w.clock = &clock;
        w.pack = fakePack;
        w.unpack = fakeUnpack;
        w.languageCode = [] { return std::string("en"); };
        // The path argument is ignored; every lookup answers storedHash, which is nullopt unless
        // set.
        w.readContentHash = [this](const std::string&) { return storedHash; };
        w.applyHeaders = [this](const ReplyHeaders& h) { headers.push_back(h); };
        w.onServerMessage = [this](const std::string& f, const std::string& m) { pushes.emplace_back(f, m); };
        w.onError = [this](int code, const std::string& text) { errors.emplace_back(code, text); };
        return w;
    }
};

} // namespace qv::test
