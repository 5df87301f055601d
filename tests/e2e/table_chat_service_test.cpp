// The table chat on the local service: alice opens a table of "stones", bob
// joins it, and their text messages pass between them as a client's table
// reads them: public ones to everybody else, private ones to the recipient
// alone; a recipient who is not at the table gets nothing.
#include "local_service_suite.h"

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/stones";

std::string record(std::uint32_t id, const std::string& name, const std::string& nick)
{
    return demoRecord(id, name, nick, false);
}

class TableChatService : public LocalServiceSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_TRUE((alice = signedIn("alice")) && (bob = signedIn("bob")));
    }

    static std::vector<std::string> ask(DemoUser& user, const std::string& action,
                                        const std::vector<std::string>& params)
    {
        return replyLines(user, Game, action, params);
    }
    static std::vector<std::string> push(DemoUser& user, const std::string& step) { return pushLines(user, step); }

    std::unique_ptr<DemoUser> alice, bob;
};

} // namespace

TEST_F(TableChatService, TwoUsersAtATableChatPubliclyAndPrivately)
{
    const std::vector<std::string> opened = ask(*alice, "get", {record(101, "alice", "Alice"), "new"});
    ASSERT_FALSE(opened.empty());
    const std::string id = opened[0].substr(0, opened[0].find('|'));
    ASSERT_NE(id, "0") << stuckAt("opening a table") << service->log();
    ask(*alice, "tgsm", {id, "2", "0", "0"});
    ask(*bob, "get", {record(102, "bob", "Bob"), "join", id});
    ASSERT_EQ(push(*alice, "seeing bob join").size(), 1u);

    // Public: the others get it, the sender only the reply.
    EXPECT_EQ(ask(*alice, "msgtxt", {id, "7", "Alice", "*", "*", "1700000000", "hello bob"}),
              std::vector<std::string>{"ok=" + id + "|7"});
    EXPECT_EQ(push(*bob, "reading alice's message"),
              (std::vector<std::string>{"msgtxt=" + id + "/alice/", "hello bob"}));

    // Private: to the recipient alone, named in the push.
    EXPECT_EQ(ask(*bob, "msgtxt", {id, "8", "Bob", "Alice", "101#alice", "1700000001", "just for you"}),
              std::vector<std::string>{"ok=" + id + "|8"});
    EXPECT_EQ(push(*alice, "reading bob's private message"),
              (std::vector<std::string>{"msgtxt=" + id + "/bob/alice", "just for you"}));

    // Nobody present, a name and id that disagree, or an empty text: refused, nothing sent.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{id, "9", "Bob", "Eve", "103#eve", "0", "hi"},
          std::vector<std::string>{id, "9", "Bob", "Alice", "102#alice", "0", "hi"},
          std::vector<std::string>{id, "9", "Bob", "*", "*", "0", "   "}}) {
        EXPECT_EQ(ask(*bob, "msgtxt", bad), std::vector<std::string>{"no=" + id});
    }
    EXPECT_EQ(ask(*bob, "msgtxt", {id, "10", "Bob", "*", "*", "0", "still here"}),
              std::vector<std::string>{"ok=" + id + "|10"});
    EXPECT_EQ(push(*alice, "reading bob's next message"),
              (std::vector<std::string>{"msgtxt=" + id + "/bob/", "still here"}))
        << "the refused messages reached nobody";
}

TEST_F(TableChatService, AFloodOfMessagesIsHeldBackAfterABurst)
{
    const std::vector<std::string> opened = ask(*alice, "get", {record(101, "alice", "Alice"), "new"});
    ASSERT_FALSE(opened.empty());
    const std::string id = opened[0].substr(0, opened[0].find('|'));
    ask(*bob, "get", {record(102, "bob", "Bob"), "join", id});
    ASSERT_EQ(push(*alice, "seeing bob join").size(), 1u);

    int passed = 0;
    const int sent = 40;
    for (int i = 0; i < sent; ++i) {
        const std::vector<std::string> reply =
            ask(*bob, "msgtxt", {id, std::to_string(i), "Bob", "*", "*", "0", "flood"});
        passed += reply == std::vector<std::string>{"ok=" + id + "|" + std::to_string(i)};
    }
    // A burst passes; the rest is refused, however slowly the requests went out.
    EXPECT_GE(passed, 10);
    EXPECT_LT(passed, sent);
    ask(*bob, "sendcmd", {id, "alice", "s:marker"});
    int arrived = 0;
    for (std::vector<std::string> next = push(*alice, "reading bob's messages");
         !next.empty() && next[0] != "sendcmd=" + id + "|bob"; next = push(*alice, "reading bob's messages"))
        ++arrived;
    EXPECT_EQ(arrived, passed) << "a refused message reached alice";
    // alice's own messages at the table are hers to count.
    EXPECT_EQ(ask(*alice, "msgtxt", {id, "1", "Alice", "*", "*", "0", "calm"}),
              std::vector<std::string>{"ok=" + id + "|1"});
}
