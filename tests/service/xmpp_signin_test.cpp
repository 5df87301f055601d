// Sign-in against the fake server: the stanzas on the wire byte for byte, the
// events the request thread will see, and the faults of each phase.
#include "xmpp_fixture.h"

using namespace qv;
using namespace qv::test;

namespace {

class SignIn : public XmppFixture, public ::testing::WithParamInterface<std::size_t> { };

} // namespace

// Chunk 0: each server send in one write (header and features, two iq results
// together); chunk 1: every server stanza split byte by byte.
TEST_P(SignIn, ReachesRosterPresenceAndRequestReply)
{
    const std::size_t chunk = GetParam();
    scriptSignIn(chunk);
    fake.send("<presence from='bob@qv.test/nuvikspace'><show>dnd</show><status>#</status></presence>", chunk)
        .answerRequest([](const std::string&, const std::string& payload) { return "re:" + payload; });
    start();
    ASSERT_TRUE(waitForLogin()) << serverReport();
    EXPECT_EQ(xmpp->ReadyState(), TXMPPReadyState::rsOnline);
    EXPECT_EQ(xmpp->Presence(), TXMPPPresence::psChat);
    EXPECT_EQ(xmpp->FullJID(), "alice@qv.test/nuvikspace");
    ASSERT_EQ(xmpp->RosterList().Count(), 1);
    const TRoster& bob = *xmpp->RosterList().GetItem(0);
    EXPECT_EQ(bob.JID(), "bob");
    EXPECT_EQ(bob.Name(), "Bob");
    EXPECT_EQ(bob.Group(), "Friends");
    EXPECT_EQ(bob.Subscription(), subBoth);

    ASSERT_TRUE(waitUntil([&] { return bob.Presence() == TXMPPPresence::psDnd; })) << serverReport();
    EXPECT_EQ(bob.Status(), "#");
    EXPECT_EQ(xmpp->SendReqqv("cGF5bG9hZA=="), 6u);
    ASSERT_TRUE(waitUntil([&] { return !replies.empty(); })) << serverReport();
    EXPECT_EQ(replies, std::vector<std::string>{"result 00000006 qv.test re:cGF5bG9hZA=="});
    EXPECT_TRUE(fake.finish()) << serverReport();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(states, (std::vector{TXMPPReadyState::rsConnecting, TXMPPReadyState::rsOnline}));
}

INSTANTIATE_TEST_SUITE_P(Split, SignIn, ::testing::Values(std::size_t{0}, std::size_t{1}));
