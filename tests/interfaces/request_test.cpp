/*
 * Exercises TRequest, which queues requests from interfaces, sends them through the fixture's
 * client, matches replies to them by id, applies reply headers, times requests out, reconnects,
 * and pumps a queue of interfaces one action at a time. SyncStep is the single step that does all
 * of this and returns the pause in milliseconds before the next step; pauseAfterStep turns that
 * into a real deadline or UntilWoken. Results records each result callback as "tag name [body]",
 * so tests can assert on order. In each test the first request sent is answered as id 100 and the
 * next as 101.
 */
#include "fakes/request_fakes.h"
#include "service/request/request.h"
#include "service/request/sign_in.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::FakePumpInterface;

// rsSend maps to send, rsReply to reply and any other status to fail; the name is module/action
// followed by the body the callback received.
struct Results {
    std::vector<std::string> calls;
    TReqResultEvent method()
    {
        return [this](TReqStatus s, const std::string& name, const std::string& body) {
            const char* tag = s == TReqStatus::rsSend ? "send" : s == TReqStatus::rsReply ? "reply" : "fail";
            calls.push_back(std::string(tag) + " " + name + " [" + body + "]");
        };
    }
};

// Joins the gtest base with the request fixture, so request, xmpp, clock, headers and host are
// used directly.
struct RequestTest : ::testing::Test, test::RequestFixture {
    Results results;
    // Delivers a packed result stanza under the decimal id, as if the service had answered.
    void reply(std::uint64_t id, const std::string& text)
    {
        request.XmppReqOn(std::to_string(id), "svc", test::fakePack(text), "result");
    }
};

// Both pending requests go out in one SyncStep in the order they were added. A parameter list ends
// the text with its lines; with no parameters the text ends at the action. The Running interface
// wants nothing and gets no action.
TEST_F(RequestTest, PendingRequestsGoOutTogetherInOrderWithoutPump)
{
    FakePumpInterface queued;
    queued.st = InterfaceState::Running;
    request.AddInterface(&queued);
    request.AddRequest(1, results.method(), "dlgs/a", "one", "", {"p"});
    request.AddRequest(1, results.method(), "dlgs/a", "two", "", {});
    EXPECT_EQ(request.SyncStep(), 0u);
    ASSERT_EQ(xmpp.sent.size(), 2u);
    EXPECT_EQ(xmpp.sent[0], "P:en\rinterf\rdlgs/a\r0.0.0.168.win64R\rone\rp");
    EXPECT_EQ(xmpp.sent[1], "P:en\rinterf\rdlgs/a\r0.0.0.168.win64R\rtwo");
    EXPECT_TRUE(queued.actions.empty());
    EXPECT_EQ(results.calls, (std::vector<std::string>{"send dlgs/a/one [interf]", "send dlgs/a/two [interf]"}));
}

TEST_F(RequestTest, GetCarriesStoredContentHash)
{
    // The stored hash is trimmed of its CR/LF and joined to the extra argument with '#'; a
    // request's Text has no envelope and ends with CR.
    storedHash = "abc\r\n";
    request.AddRequest(0, {}, "tgam/chess", "get", "F00", {});
    EXPECT_EQ(request.pendingRequests().front()->Text, "tgam/chess\r0.0.0.168.win64R\rget\rabc#F00\r");
    // A module that would name a folder outside "content" sends no stored hash.
    request.AddRequest(0, {}, "../x", "get", "*", {});
    EXPECT_EQ(request.pendingRequests().back()->Text, "../x\r0.0.0.168.win64R\rget\r*\r");
}

// The reply is taken in order: headers are parsed out and applied, then the data method sees the
// remaining body and may rewrite it, then the result method gets the rewritten body; after that
// the request leaves sentRequests.
TEST_F(RequestTest, ReplyAppliesHeadersAndDataMethodThenResult)
{
    std::string seen;
    request.AddRequest(3, results.method(), "dlgs/a", "get", "*", {},
                       [&](std::string& body) { seen = body, body = "changed"; });
    request.SyncStep();
    reply(100, "$id$=17\r\n$nm$= Anna \r\nbody line");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].id, 17);
    EXPECT_EQ(headers[0].nm, "Anna");
    EXPECT_EQ(seen, "body line");
    EXPECT_EQ(results.calls.back(), "reply dlgs/a/get [changed]");
    EXPECT_TRUE(request.sentRequests().empty());
}

// A reply that matches no waiting request applies its headers and nothing
// else; one that is broken changes nothing at all.
TEST_F(RequestTest, UnknownRepliesOnlyApplyHeadersAndBrokenOnesNothing)
{
    request.AddRequest(3, results.method(), "m", "x", "", {});
    request.SyncStep();
    reply(999, "$id$=5\r\nbody");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].id, 5);
    headers.clear();
    // Each of these is broken: an id that is not a number, a body that is not packed, and one
    // longer than MaxPackedMessage. None of them reaches the header parser or the waiting request.
    request.XmppReqOn("12a", "svc", test::fakePack("$id$=5"), "result");
    request.XmppReqOn("100", "svc", "not packed", "result");
    request.XmppReqOn("100", "svc", std::string(MaxPackedMessage + 1, 'A'), "result");
    EXPECT_TRUE(headers.empty());
    EXPECT_EQ(request.sentRequests().size(), 1u);
    EXPECT_EQ(results.calls.size(), 1u); // only the rsSend
}

// A body of err means failure even after the headers are stripped and with a trailing blank; both
// failures report the trimmed err.
TEST_F(RequestTest, ErrBodyIsFailureEvenWithTrailingBlank)
{
    request.AddRequest(3, results.method(), "m", "a", "", {});
    request.AddRequest(3, results.method(), "m", "b", "", {});
    request.SyncStep();
    reply(100, "err");
    reply(101, "$id$=1\r\nerr ");
    EXPECT_EQ(results.calls[2], "fail m/a [err]");
    EXPECT_EQ(results.calls[3], "fail m/b [err]");
}

// The limit is exclusive: 30 s after sending the request still waits, and 1 ms more times it out
// with an empty failure body.
TEST_F(RequestTest, TimeOutAfterThirtySecondsOnTheClock)
{
    request.AddRequest(3, results.method(), "m", "a", "", {});
    request.SyncStep();
    clock.advance(30s);
    request.SyncStep();
    EXPECT_EQ(request.sentRequests().size(), 1u);
    clock.advance(1ms);
    request.SyncStep();
    EXPECT_TRUE(request.sentRequests().empty());
    EXPECT_EQ(results.calls.back(), "fail m/a []");
    // The late reply still brings its headers; its body goes nowhere.
    reply(100, "$nm$=Bea\r\nlate");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].nm, "Bea");
    EXPECT_EQ(results.calls.back(), "fail m/a []");
}

// Inside the nested check both requests are still listed, so the request whose callback is running
// is not removed then; once the reply returns only one request remains.
TEST_F(RequestTest, BusyRequestIsNeverTimedOut)
{
    bool inner = false;
    request.AddRequest(3,
                       [&](TReqStatus s, const std::string&, const std::string&) {
                           if (s != TReqStatus::rsReply)
                               return;
                           // While the result method of this request runs, time passes and the
                           // time-out check runs (a nested event loop in a real script).
                           clock.advance(60s);
                           request.CheckTimeouts();
                           inner = request.sentRequests().size() == 2;
                       },
                       "m", "slow", "", {});
    request.AddRequest(3, results.method(), "m", "other", "", {});
    request.SyncStep();
    reply(100, "ok");
    EXPECT_TRUE(inner);
    EXPECT_EQ(request.sentRequests().size(), 1u);
}

// DropRequests(3) runs from inside a reply callback for owner 3. It removes owner 3's other sent
// and pending requests without calling their result methods and keeps owner 4's request, so only c
// remains.
TEST_F(RequestTest, DropRequestsSkipsBusyAndCallsNothing)
{
    request.AddRequest(3,
                       [&](TReqStatus s, const std::string&, const std::string&) {
                           if (s == TReqStatus::rsReply)
                               request.DropRequests(3); // the interface closes from its own reply
                       },
                       "m", "a", "", {});
    request.AddRequest(3, results.method(), "m", "b", "", {});
    request.AddRequest(4, results.method(), "m", "c", "", {});
    request.SyncStep();
    request.AddRequest(3, results.method(), "m", "d", "", {});
    reply(100, "ok");
    ASSERT_EQ(request.sentRequests().size(), 1u);
    EXPECT_EQ(request.sentRequests()[0]->Action, "c");
    EXPECT_TRUE(request.pendingRequests().empty());
}

// A send the client refuses disconnects with true and reports 115 with "socket closed". The
// request stays in sentRequests and no rsSend callback is made.
TEST_F(RequestTest, FailedSendDisconnectsAndReportsCode115)
{
    xmpp.failSend = true;
    request.AddRequest(3, results.method(), "m", "a", "", {});
    request.SyncStep();
    EXPECT_EQ(xmpp.disconnects, std::vector<bool>{true});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (std::pair<int, std::string>{115, "socket closed"}));
    EXPECT_EQ(request.sentRequests().size(), 1u);
    EXPECT_TRUE(results.calls.empty());
}

TEST_F(RequestTest, PushesAreUnwrappedAndThrowingHandlersContained)
{
    // A push is a stanza with an empty id and type set; its packed text is unwrapped so that
    // [%u13%] becomes CR before onServerMessage gets it.
    request.XmppReqOn("", "server@x", test::fakePack("a[%u13%]b"), "set");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].second, "a\rb");
    RequestWiring w = wiring();
    w.onServerMessage = [](const std::string&, const std::string&) { throw std::runtime_error("x"); };
    // A second TRequest wired with a push handler that throws shows that XmppReqOn keeps the
    // exception from escaping.
    TRequest throwing(w);
    EXPECT_NO_THROW(throwing.XmppReqOn("", "s", test::fakePack("p"), "set"));
}

TEST_F(RequestTest, ReconnectEveryOtherStepAndCounterWraps)
{
    xmpp.state = XmppReadyState::Offline;
    xmpp.connected = false;
    request.setReconnectWanted(true);
    request.setReconnectCount(UINT32_MAX - 1);
    EXPECT_EQ(request.SyncStep(), 0u); // reaches the largest value, goes on at 1: odd, a login
    EXPECT_EQ(request.reconnectCount(), 1u);
    EXPECT_EQ(xmpp.logins, 1);
    // A login clears the wish to reconnect; on an even step the wish only brings the idle pause,
    // and once the host is closing neither parity logs in.
    EXPECT_FALSE(request.reconnectWanted());
    request.setReconnectWanted(true);
    EXPECT_EQ(request.SyncStep(), IdlePauseMs); // even: an idle step
    EXPECT_EQ(xmpp.logins, 1);
    EXPECT_EQ(request.SyncStep(), 0u);
    EXPECT_EQ(xmpp.logins, 2);
    host.closing = true;
    request.setReconnectWanted(true);
    request.SyncStep();
    request.SyncStep();
    EXPECT_EQ(xmpp.logins, 2);
}

TEST_F(RequestTest, PausesFollowTheConnection)
{
    // Online with nothing outstanding, the step pauses IdlePauseMs; while authorizing, or while a
    // reply is awaited, it returns 0.
    EXPECT_EQ(request.SyncStep(), IdlePauseMs); // online, nothing outstanding
    xmpp.state = XmppReadyState::Authorizing;
    EXPECT_EQ(request.SyncStep(), 0u);
    xmpp.state = XmppReadyState::Online;
    request.AddRequest(0, {}, "m", "a", "", {});
    request.SyncStep();
    EXPECT_EQ(request.SyncStep(), 0u); // a reply is outstanding
    EXPECT_TRUE(xmpp.waiting);
}

TEST_F(RequestTest, AnIdleStepWithNothingToDoRestsUntilNewWorkComes)
{
    // atRest needs an idle step that found nothing to do and no message waiting; setOnWork is the
    // hook that each kind of new work calls.
    int woken = 0;
    request.setOnWork([&] { ++woken; });
    host.messageWaits = false;
    request.SyncStep();
    EXPECT_TRUE(request.atRest()) << "online, nothing waits, nothing was done";
    // Each kind of new work wakes the pacer and ends the rest until it is done.
    FakePumpInterface queued;
    queued.st = InterfaceState::Running;
    const std::vector<std::function<void()>> arrivals = {
        [&] { request.AddRequest(0, {}, "m", "a", "", {}); },
        [&] { request.QueueFriend("+bob"); },
        [&] { request.setReconnectWanted(true); },
        [&] { request.AddInterface(&queued); },
        [&] { reply(99, "a reply nobody waits for"); },
    };
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        woken = 0;
        arrivals[i]();
        EXPECT_GE(woken, 1) << "arrival " << i;
        if (i + 1 < arrivals.size()) { // a reply for nobody wakes the pacer but leaves nothing to do
            EXPECT_FALSE(request.atRest()) << "arrival " << i;
        }
        request.SyncStep();
        // Answers whatever was sent, so no reply is outstanding when rest is checked.
        if (!request.sentRequests().empty())
            reply(request.sentRequests().front()->ID, "ok");
        // Clears any wish to reconnect left over from the arrival, so only the arrival itself is
        // under test.
        request.setReconnectWanted(false);
        request.SyncStep();
        EXPECT_TRUE(request.atRest()) << "arrival " << i << " was dealt with";
    }
    // A message shown may have another queued behind it: no rest after it.
    host.messageWaits = true;
    request.SyncStep();
    EXPECT_FALSE(request.atRest());
}

// The pacer sleeps for a real deadline only: not at all at rest, until the
// first time-out while only replies are awaited, and for the client's back-off
// while a wanted reconnection is held back.
TEST_F(RequestTest, ThePauseAfterAStepLastsUntilTheNextDeadline)
{
    host.messageWaits = false;
    request.SyncStep();
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), UntilWoken) << "online at rest";
    xmpp.state = XmppReadyState::Connecting;
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), UntilWoken) << "connecting, with nothing to pump";
    xmpp.state = XmppReadyState::Online;

    request.AddRequest(0, {}, "m", "a", "", {});
    request.SyncStep(); // sent
    clock.advance(10s);
    request.AddRequest(0, {}, "m", "b", "", {});
    request.SyncStep();
    request.SyncStep(); // one pump of nothing after the sending
    // Request a was sent 10 s before b, so with the 30 s limit it times out 20 s from now; the
    // limit is only passed 1 ms after that, which gives 20'001 ms.
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), 20'001u) << "until the first request times out";
    FakePumpInterface queued;
    queued.st = InterfaceState::Compiling; // passed over: the compile's end wakes the pacer
    request.AddInterface(&queued);
    EXPECT_FALSE(request.atRest());
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), 20'001u) << "a compiling interface adds no deadline";
    queued.st = InterfaceState::Executed;
    request.wake();
    // Executed gives the interface an action, and a step in which an interface acted pauses 0 ms.
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), 0u) << "replies awaited and an interface acted";
    EXPECT_EQ(queued.actions, std::vector<std::string>{"state"});
    request.RemoveInterface(&queued);
    request.SyncStep();
    clock.advance(20s + 1ms);
    // At 20 s + 1 ms request a has timed out, and b, sent 10 s after it, has 10'000 ms left.
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), 10'000u) << "the first timed out; the second is next";
    clock.advance(10s + 1ms);
    request.SyncStep();
    EXPECT_TRUE(request.sentRequests().empty());
    request.SyncStep();
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), UntilWoken);

    // The connection is lost and wanted again; the client holds logins back.
    xmpp.state = XmppReadyState::Offline;
    xmpp.connected = false;
    // xmpp.backoff is how long the client holds the next login back; an even step that wants a
    // reconnect sleeps exactly that long, not IdlePauseMs.
    xmpp.backoff = 4s;
    request.setReconnectWanted(true);
    request.SyncStep(); // odd: the login the fake takes; wanted again as the held-back one is
    request.setReconnectWanted(true);
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), 4000u) << "even step: waits out the back-off";
    xmpp.backoff = 0ms;
    request.SyncStep();
    request.setReconnectWanted(true);
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), IdlePauseMs) << "no back-off: the idle pause";
    xmpp.connected = true; // the last socket is still closing: nothing announces its end
    EXPECT_EQ(request.pauseAfterStep(request.SyncStep()), IdlePauseMs);
}

TEST_F(RequestTest, SignInRequestAndItsResults)
{
    struct Host : ISignInHost {
        std::vector<std::string> log;
        bool hasIdentity() const override { return false; }
        std::string userName() const override { return "anna"; }
        std::string deviceId() override { return "DEV"; }
        void setEnabledControls(bool q, bool h, bool c, bool e) override
        {
            log.push_back(std::string("controls ") + char('0' + q) + char('0' + h) + char('0' + c) + char('0' + e));
        }
        void receiveMainPackage(std::string& body) override { log.push_back("package " + body); }
        void queueMainInterface() override { log.push_back("queue"); }
        void setLoggedIn() override { log.push_back("loggedin"); }
        void afterSignIn() override { log.push_back("online"); }
        void signInFailed() override { log.push_back("failed"); }
        void fireFailure() override { log.push_back("OnFailure"); }
        void statusChanged() override { log.push_back("status"); }
    } signIn;
    // Authorize queues the sign-in request for mwnd/qv carrying the device id, platform and
    // version. A good reply leaves only the third control enabled, hands the package over, queues
    // the main interface and logs in. An err reply also hands the package over, then fails,
    // enables the first and last controls, fires OnFailure, disconnects with false and wants a
    // reconnect.
    Authorize(request, signIn);
    request.SyncStep();
    EXPECT_EQ(xmpp.sent[0], "P:en\rinterf\rmwnd/qv\r0.0.0.168.win64R\rget\r*\rDEV\rwin64\r0.0.0.168");
    reply(100, "$id$=3\r\nblock");
    EXPECT_EQ(signIn.log,
              (std::vector<std::string>{"controls 0010", "status", "package block", "queue", "loggedin", "status"}));
    signIn.log.clear();
    Authorize(request, signIn);
    request.SyncStep();
    reply(101, "err");
    EXPECT_EQ(signIn.log, (std::vector<std::string>{"controls 0010", "status", "package err", "failed", "controls 1001",
                                                    "OnFailure", "status"}));
    EXPECT_EQ(xmpp.disconnects, std::vector<bool>{false});
    EXPECT_TRUE(request.reconnectWanted());
}

// The pump: rules tested on queued fake interfaces.
TEST_F(RequestTest, PumpGivesFirstInterfaceWithWorkOneAction)
{
    // Each ProcessQueues gives an action only to the first queued interface that has work: the
    // Compiling one is passed over, the ContentReady one acts, and the Executed one behind it
    // waits.
    FakePumpInterface compiling, ready, later;
    compiling.st = InterfaceState::Compiling;
    ready.st = InterfaceState::ContentReady;
    later.st = InterfaceState::Executed;
    for (auto* i : {&compiling, &ready, &later})
        request.AddInterface(i);
    request.ProcessQueues();
    EXPECT_TRUE(compiling.actions.empty());
    EXPECT_EQ(ready.actions, std::vector<std::string>{"state"});
    EXPECT_TRUE(later.actions.empty());
}

TEST_F(RequestTest, PumpRulesTable)
{
    // Each row queues one fake with flags for a click, busy, a tab request and queued events,
    // pumps once, and checks the actions and whether it stays queued. A click, a tab, or a plain
    // Running or WaitingForServer state leaves the queue after acting. A busy IdleWait gets
    // nothing; Created, Downloading and OpeningWindow get nothing but stay.
    struct Case {
        InterfaceState state;
        bool click, busy, tab, events;
        std::vector<std::string> actions;
        bool staysQueued;
    } cases[] = {
        {InterfaceState::Running, true, false, false, false, {"click"}, false},
        {InterfaceState::IdleWait, false, false, false, false, {"idle"}, true},
        {InterfaceState::IdleWait, false, true, false, false, {}, true},
        {InterfaceState::Running, false, false, true, false, {"tab"}, false},
        {InterfaceState::Running, false, false, false, true, {"replay"}, true},
        {InterfaceState::DownloadContent, false, false, false, false, {"state"}, true},
        {InterfaceState::CompileRequested, false, false, false, false, {"state"}, true},
        {InterfaceState::RestartRequested, false, false, false, false, {"restart"}, true},
        {InterfaceState::StartRequested, false, false, false, false, {"reload"}, true},
        {InterfaceState::Running, false, false, false, false, {"show", "initialized"}, false},
        {InterfaceState::WaitingForServer, false, false, false, false, {"initialized"}, false},
        {InterfaceState::Created, false, false, false, false, {}, true},
        {InterfaceState::Downloading, false, false, false, false, {}, true},
        {InterfaceState::OpeningWindow, false, false, false, false, {}, true},
    };
    for (const auto& c : cases) {
        FakePumpInterface i;
        i.st = c.state, i.click = c.click, i.busy = c.busy, i.tab = c.tab, i.events = c.events;
        request.AddInterface(&i);
        request.ProcessQueues();
        EXPECT_EQ(i.actions, c.actions) << int(c.state);
        EXPECT_EQ(request.interfaceQueue().size() == 1, c.staysQueued) << int(c.state);
        // Removing the interface empties the queue for the next row even when the interface stayed
        // queued.
        request.RemoveInterface(&i);
    }
}

// An interface closed while it compiles waits for its compile, and the pump
// passes it over meanwhile: the interfaces behind it go on.
TEST_F(RequestTest, ClosingInterfaceWaitsForItsCompileThenIsFreed)
{
    // A Closing interface that is still compiling is neither freed nor acted on. Once its compile
    // ends the pump frees it through the host and drops its requests, owner 7, without calling
    // their result methods.
    FakePumpInterface closing, behind;
    closing.st = InterfaceState::Closing;
    closing.compiling = true;
    closing.id = 7;
    behind.st = InterfaceState::ContentReady;
    request.AddRequest(7, results.method(), "m", "a", "", {});
    request.AddInterface(&closing);
    request.AddInterface(&behind);
    request.ProcessQueues();
    EXPECT_TRUE(host.freed.empty());
    EXPECT_EQ(behind.actions, std::vector<std::string>{"state"});
    request.RemoveInterface(&behind);
    closing.compiling = false;
    request.ProcessQueues();
    EXPECT_EQ(host.freed, std::vector<IPumpInterface*>{&closing});
    EXPECT_TRUE(request.interfaceQueue().empty());
    EXPECT_TRUE(request.pendingRequests().empty());
    EXPECT_TRUE(results.calls.empty());
}

// A Failed interface empties the whole queue, the interfaces behind it included, and disconnects
// with false.
TEST_F(RequestTest, FailedInterfaceEmptiesQueueAndDisconnects)
{
    FakePumpInterface failed, other;
    failed.st = InterfaceState::Failed;
    other.st = InterfaceState::ContentReady;
    request.AddInterface(&failed);
    request.AddInterface(&other);
    request.ProcessQueues();
    EXPECT_TRUE(request.interfaceQueue().empty());
    EXPECT_EQ(xmpp.disconnects, std::vector<bool>{false});
}

TEST_F(RequestTest, ThrowingActionIsContained)
{
    // ProcessQueues catches an action that throws; the reload is still recorded as tried.
    FakePumpInterface bad;
    bad.st = InterfaceState::StartRequested;
    bad.throwOnAction = true;
    request.AddInterface(&bad);
    EXPECT_NO_THROW(request.ProcessQueues());
    EXPECT_EQ(bad.actions, std::vector<std::string>{"reload"});
}

TEST_F(RequestTest, IdlePumpStartsFriendsThenMessages)
{
    // Each idle pump does one thing. The first handles the pending start, which the host counts as
    // one sound; the second applies the friend changes in order and skips the malformed '?' entry;
    // the third shows one message. Once the host is closing, no message is shown.
    host.pendingStarts = 1;
    request.QueueFriend("+anna");
    request.QueueFriend("?bad");
    request.QueueFriend("-bob");
    request.ProcessQueues();
    EXPECT_EQ(host.sounds, 1);
    EXPECT_TRUE(host.log.empty());
    request.ProcessQueues();
    EXPECT_EQ(host.log, (std::vector<std::string>{"+anna", "-bob"}));
    EXPECT_EQ(host.messagesShown, 0);
    request.ProcessQueues();
    EXPECT_EQ(host.messagesShown, 1);
    host.closing = true;
    request.ProcessQueues();
    EXPECT_EQ(host.messagesShown, 1);
}

} // namespace
} // namespace qv
