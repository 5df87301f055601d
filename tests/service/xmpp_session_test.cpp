// An established session against the fake server: what the client writes for
// each call, keep-alive, sender checks, presences, limits and closing.
#include "xmpp_fixture.h"

#include "service/xmpp/xmltag.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

class Session : public XmppFixture {
protected:
    // Signs in, then plays `after` on the same connection.
    void signIn(const std::function<void()>& after = {})
    {
        scriptSignIn();
        if (after)
            after();
        start();
        ASSERT_TRUE(waitForLogin()) << serverReport();
    }
};

} // namespace

TEST_F(Session, CallsWriteTheirStanzasByteForByte)
{
    signIn([&] {
        fake.expect("<presence><show>dnd</show><status>#</status></presence>")
            .expect("<presence><show>xa</show><status>a&amp;b&lt;c&gt;&apos;&quot;</status></presence>")
            .expect(
                "<presence from=\"alice@qv.test\" to=\"bob@qv.test\" type=\"subscribe\"><status>@</status></presence>")
            .expect("<presence from=\"alice@qv.test\" to=\"x&quot;y@qv.test\" "
                    "type=\"unsubscribed\"><status></status></presence>")
            .expect("<iq type=\"get\" id=\"00000006\"><ping xmlns=\"urn:xmpp:ping\"/></iq>")
            .expect("<iq to=\"qv.test\" type=\"get\" id=\"00000007\"><reqqv "
                    "xmlns=\"urn:xmpp:reqqv\">eJzLSM3JyQcABiwCFQ==</reqqv></iq>")
            .send("<iq from='qv.test' to='alice@qv.test/nuvikspace' id='q1' type='get'><reqqv "
                  "xmlns='urn:xmpp:reqqv'>x</reqqv></iq>")
            .expect("<iq from=\"alice@qv.test/nuvikspace\" to=\"qv.test\" id=\"q1\" type=\"result\"/>")
            .expect("<presence type=\"unavailable\"/>");
    });
    xmpp->SetPresence(TXMPPPresence::psDnd, "#");
    xmpp->SetPresence(TXMPPPresence::psXa, "a&b<c>'\"");
    EXPECT_TRUE(xmpp->SendSubscription("bob@qv.test", "@", 2));
    EXPECT_TRUE(xmpp->SendSubscription("x\"y@qv.test", "", 5));
    EXPECT_FALSE(xmpp->SendSubscription("bob@qv.test", "", 6));
    xmpp->SendPing();
    EXPECT_EQ(xmpp->SendReqqv("eJzLSM3JyQcABiwCFQ=="), 7u);
    ASSERT_TRUE(waitUntil([&] { return fake.received().size() >= 18; })) << serverReport();
    xmpp->SetPresence(TXMPPPresence::psOffline, "");
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_TRUE(replies.empty()) << "a request iq of type get is answered, not delivered";
}

// The keep-alive pings every interval; an unanswered ping, or one answered by
// someone else than the server, drops the connection.
TEST_F(Session, UnansweredPingIsErrorOneFourteen)
{
    signIn([&] {
        fake.expect("<iq type=\"get\" id=\"00000006\"><ping xmlns=\"urn:xmpp:ping\"/></iq>")
            .send("<iq type='result' id='00000006'/><presence from='bob@qv.test/r'><show>away</show></presence>")
            .expect("<iq type=\"get\" id=\"00000007\"><ping xmlns=\"urn:xmpp:ping\"/></iq>")
            .send("<iq type='result' id='00000007' from='mallory@evil.test'/>")
            .expectClosed();
    });
    clock.advance(TXmpp::PingInterval);
    xmpp->checkTimers();
    // The presence after the answer shows the answer was read.
    ASSERT_TRUE(waitUntil([&] { return xmpp->RosterList().GetItem(0)->Presence() == TXMPPPresence::psAway; }))
        << serverReport();
    ASSERT_TRUE(runClockUntilError()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{114, "ping-timeout"}}));
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_TRUE(waitForLogout());
}

TEST_F(Session, NoPingWhileRepliesAreOutstanding)
{
    signIn([&] {
        fake.expect("<iq to=\"qv.test\" type=\"get\" id=\"00000006\"><reqqv xmlns=\"urn:xmpp:reqqv\">m</reqqv></iq>");
    });
    xmpp->setWaitResponde(true);
    for (int i = 0; i < 5; ++i) {
        clock.advance(TXmpp::PingInterval);
        xmpp->checkTimers();
    }
    xmpp->SendReqqv("m"); // the next stanza after sign-in: no ping went before it
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_TRUE(errors.empty());
}

// Replies only from the service domain and for ids that were sent; pushes only
// from the service domain; rosters only from the server; presences of other
// domains ignored. All of it arrives in one read.
TEST_F(Session, ForgedSendersAreIgnored)
{
    signIn([&] {
        fake.expect("<iq to=\"qv.test\" type=\"get\" id=\"00000006\"><reqqv xmlns=\"urn:xmpp:reqqv\">r</reqqv></iq>")
            .send(
                "<iq from='evil.test' type='result' id='00000006'><reqqv xmlns='urn:xmpp:reqqv'>forged</reqqv></iq>"
                "<iq from='bob@qv.test/x' type='result' id='00000006'><reqqv xmlns='urn:xmpp:reqqv'>forged</reqqv></iq>"
                "<iq from='qv.test' type='result' id='00000099'><reqqv xmlns='urn:xmpp:reqqv'>unknown</reqqv></iq>"
                "<iq from='bob@qv.test' type='set' id='p1'><reqqv xmlns='urn:xmpp:reqqv'>forged push</reqqv></iq>"
                "<iq from='bob@qv.test' type='set' id='r1'><query xmlns='jabber:iq:roster'>"
                "<item jid='mallory@qv.test' subscription='both'/></query></iq>"
                "<presence from='eve@evil.test/r'><show>chat</show></presence>"
                "<presence from='evil.test'><show>chat</show></presence>"
                "<iq from='qv.test' type='result' id='00000006'><reqqv xmlns='urn:xmpp:reqqv'>good</reqqv></iq>"
                "<iq from='qv.test' type='result' id='00000006'><reqqv xmlns='urn:xmpp:reqqv'>again</reqqv></iq>"
                "<iq from='qv.test' type='set' id='p2'><reqqv xmlns='urn:xmpp:reqqv'>push</reqqv></iq>"
                "<iq type='set' id='r2'><query xmlns='jabber:iq:roster'>"
                "<item jid='carol@qv.test' subscription='to'/></query></iq>");
    });
    xmpp->SendReqqv("r");
    ASSERT_TRUE(waitUntil([&] { return replies.size() >= 2 && xmpp->RosterList().Count() >= 2; })) << serverReport();
    EXPECT_EQ(replies, (std::vector<std::string>{"result 00000006 qv.test good", "set p2 qv.test push"}));
    EXPECT_EQ(xmpp->RosterList().Find("mallory"), nullptr);
    EXPECT_EQ(xmpp->RosterList().Find("eve"), nullptr);
    ASSERT_NE(xmpp->RosterList().Find("carol@qv.test"), nullptr);
    EXPECT_EQ(xmpp->RosterList().Count(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Session, RosterNamesLoseMarksThatReorderThem)
{
    signIn([&] {
        fake.send("<iq type='set' id='r3'><query xmlns='jabber:iq:roster'>"
                  "<item jid='carol@qv.test' name='&#x202E;lorac &#x2066;K' subscription='both'/></query></iq>");
    });
    ASSERT_TRUE(waitUntil([&] { return xmpp->RosterList().Find("carol@qv.test") != nullptr; })) << serverReport();
    EXPECT_EQ(xmpp->RosterList().Find("carol@qv.test")->Name(), "lorac K");
}

// A large reply arrives in many reads (its closing tag split among them, its
// body full of "/"): it is cut once, whole, and what follows it still comes.
TEST_F(Session, LargeReplyInManyReadsIsCutOnceWhole)
{
    std::string payload;
    while (payload.size() < 300 * 1024)
        payload += "eJzLSM3J/ycABiwCFQ+/" + std::to_string(payload.size());
    signIn([&] {
        fake.expect("<iq to=\"qv.test\" type=\"get\" id=\"00000006\"><reqqv xmlns=\"urn:xmpp:reqqv\">r</reqqv></iq>")
            .send("<iq from='qv.test' type='result' id='00000006'><reqqv xmlns='urn:xmpp:reqqv'>" + payload
                      + "</reqqv></iq><iq from='qv.test' type='set' id='p1'><reqqv "
                        "xmlns='urn:xmpp:reqqv'>push</reqqv></iq>",
                  997);
    });
    xmpp->SendReqqv("r");
    ASSERT_TRUE(waitUntil([&] { return replies.size() >= 2; })) << serverReport();
    EXPECT_EQ(replies, (std::vector<std::string>{"result 00000006 qv.test " + payload, "set p1 qv.test push"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Session, NothingIsDeliveredWhileTheApplicationCloses)
{
    xmpp->IsAppClosing = [] { return true; };
    signIn([&] {
        fake.send("<iq from='qv.test' type='set' id='p1'><reqqv xmlns='urn:xmpp:reqqv'>push</reqqv></iq>")
            .send("<presence from='bob@qv.test/r'><show>away</show></presence>");
    });
    ASSERT_TRUE(waitUntil([&] { return xmpp->RosterList().GetItem(0)->Presence() == TXMPPPresence::psAway; }));
    EXPECT_TRUE(replies.empty());
}

// Presences and roster pushes change the roster as the friends list expects.
TEST_F(Session, PresencesAndRosterPushesUpdateTheRoster)
{
    signIn([&] {
        fake.send("<presence from='bob@qv.test/nuvikspace'><show>dnd</show></presence>")
            .send("<presence from='BOB@qv.test/other'><show>dnd</show><status>@</status></presence>")
            .send("<presence from='bob@qv.test/nuvikspace'/>")
            .send("<presence from='dave@qv.test' type='subscribe'/>")
            .send("<presence from='dave@qv.test' type='subscribe'/>")
            .send("<presence from='dave@qv.test' type='unsubscribed'/>")
            .send("<iq type='set' id='push1'><query xmlns='jabber:iq:roster'>"
                  "<item jid='bob@qv.test' subscription='remove'/></query></iq>");
    });
    ASSERT_TRUE(waitUntil([&] { return xmpp->RosterList().Find("bob") == nullptr; })) << serverReport();
    const std::vector<std::string> expected = {
        "bob:3:2",  "bob:3:0",  // dnd, then dnd again
        "bob:0:2",              // available without show counts as offline
        "dave:0:1", "dave:0:0", // subscribe, then again
    };
    EXPECT_EQ(changes, expected);
    const TRoster* dave = xmpp->RosterList().Find("dave");
    ASSERT_NE(dave, nullptr);
    EXPECT_EQ(dave->Subscription(), subFrom);
}

// A friend may be connected more than once (qv and another client): one
// connection ending leaves the friend online while qv is still there, and the
// last qv leaving is the friend going offline.
TEST_F(Session, PresenceIsKeptPerConnection)
{
    signIn([&] {
        fake.send("<presence from='bob@qv.test/nuvikspace'><show>chat</show></presence>")
            .send("<presence from='bob@qv.test/web'><show>away</show></presence>")
            .send("<presence from='bob@qv.test/web' type='unavailable'/>")
            .send("<presence from='bob@qv.test/web'><show>away</show></presence>")
            .send("<presence from='bob@qv.test/nuvikspace' type='unavailable'/>")
            .send("<presence from='bob@qv.test/web'><show>away</show></presence>")
            .send("<presence from='bob@qv.test' type='unavailable'/>");
    });
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 7; })) << serverReport();
    const std::vector<std::string> expected = {
        "bob:2:2", "bob:2:0", "bob:2:0", "bob:2:0", // qv stays while the other comes and goes
        "bob:0:2",                                  // qv leaves
        "bob:1:2", "bob:0:2",                       // the other alone, then the whole account leaves
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(xmpp->RosterList().Find("bob")->Resource(), "web");
}

class OverLimit : public Session, public ::testing::WithParamInterface<bool> { };

TEST_P(OverLimit, IsErrorTwoAndCloses)
{
    std::string bytes;
    if (GetParam()) {
        for (int i = 0; i < TXMLTagParser::MaxDepth + 2; ++i)
            bytes += "<message>";
        for (int i = 0; i < TXMLTagParser::MaxDepth + 2; ++i)
            bytes += "</message>";
    } else {
        bytes = "<message><body>" + std::string(TXMLTagParser::MaxElementSize + 16, 'x');
    }
    signIn([&] { fake.send(bytes).expectClosed(); });
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{2, "_app_error_xml_data"}}));
}

INSTANTIATE_TEST_SUITE_P(Elements, OverLimit, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TooDeep" : "TooLarge"; });

TEST_F(Session, ResetDuringWriteIsReportedOnce)
{
    signIn([&] { fake.reset(); });
    // Write until the reset is noticed; the worker must neither crash nor die of SIGPIPE.
    ASSERT_TRUE(waitUntil([&] {
        xmpp->SendReqqv(std::string(4096, 'a'));
        return logouts > 0;
    })) << serverReport();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().first, 0) << errors.front().second;
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOffline);
    EXPECT_FALSE(xmpp->Connected());
    EXPECT_EQ(logouts, 1);
}

// A graceful end says goodbye and waits for the server's end of stream, or a
// few seconds at most.
class GracefulEnd : public Session, public ::testing::WithParamInterface<bool> { };

TEST_P(GracefulEnd, WaitsForTheServerBriefly)
{
    const bool serverAnswers = GetParam();
    signIn([&] {
        fake.expect("<presence type=\"unavailable\"/>").expect("</stream:stream>");
        if (serverAnswers)
            fake.send("</stream:stream>");
        fake.expectClosed();
    });
    states.clear();
    xmpp->Disconnect(false);
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsUnauthorization);
    EXPECT_EQ(xmpp->Presence(), TXMPPPresence::psOffline);
    if (!serverAnswers) {
        ASSERT_TRUE(fake.finish(std::chrono::milliseconds(300)) == false) << "still waiting for the server";
        clock.advance(TXmpp::GracefulCloseLimit);
        xmpp->checkTimers();
    }
    ASSERT_TRUE(waitForLogout()) << serverReport();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(states.back(), TXMPPReadyState::rsOffline);
    EXPECT_EQ(logouts, 1);
}

INSTANTIATE_TEST_SUITE_P(Server, GracefulEnd, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Answers" : "StaysSilent"; });

// A handler that opens a modal loop (a message box) while the server goes on
// sending: what arrives meanwhile waits and is handled, in order, once the
// handler returns, instead of being read inside the read in progress.
TEST_F(Session, DataArrivingWhileAHandlerRunsAModalLoopWaitsForIt)
{
    bool inModalLoop = false;
    std::size_t seenInModalLoop = 0;
    xmpp->OnReqOn = [&](const std::string& id, const std::string&, const std::string& msg, const std::string&,
                        SteadyClock::TimePoint) {
        replies.push_back(id + " " + msg);
        if (replies.size() != 1)
            return;
        inModalLoop = true;
        QEventLoop modal;
        QTimer::singleShot(std::chrono::milliseconds(500), &modal, &QEventLoop::quit);
        modal.exec();
        seenInModalLoop = replies.size();
        inModalLoop = false;
    };
    signIn([&] {
        fake.send("<iq from='qv.test' type='set' id='p1'><reqqv xmlns='urn:xmpp:reqqv'>first</reqqv></iq>")
            .delay(std::chrono::milliseconds(50))
            .send("<iq from='qv.test' type='set' id='p2'><reqqv xmlns='urn:xmpp:reqqv'>second</reqqv></iq>");
    });
    ASSERT_TRUE(waitUntil([&] { return replies.size() >= 2 && !inModalLoop; })) << serverReport();
    EXPECT_EQ(seenInModalLoop, 1u);
    EXPECT_EQ(replies, (std::vector<std::string>{"p1 first", "p2 second"}));
    EXPECT_TRUE(errors.empty());
}
