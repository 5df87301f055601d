// The chat at a real table between two simulated clients: the chat the
// table's window gets, the "msgtxt" requests it sends, the pushes the table
// routes into it, and the comings and goings spoken once.
#include "games/core/table_world.h"
#include "support/qt_scratch_dir.h"

#include "games/chat/chat_panel.h"
#include "games/chat/table_chat_factory.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

using test::FakeTableService;
using test::TableSeat;

constexpr std::uint32_t AliceId = 1, BobId = 2;

struct ChatViews : ITableViews {
    std::unique_ptr<ITableChat> made;
    void buildSettingsPage(TableSettingsPage) override { }
    void hideSettingsPage() override { }
    ITableUserPanel* playerSelection() override { return nullptr; }
    ITableChat* chat() override { return made.get(); }
};

TableViewsFactory WithChat()
{
    return [](TTableGameInterf& table, TTableGameForm& form) {
        auto views = std::make_unique<ChatViews>();
        views->made = MakeTableChat(table, form);
        return views;
    };
}

TChatPanel* chatOf(TTableGameInterf& t)
{
    return dynamic_cast<TChatPanel*>(t.chat());
}

std::string lastLine(TChatPanel& chat)
{
    return chat.entryCount() ? chat.lineOf(chat.entry(chat.entryCount() - 1)) : std::string();
}

struct TableChat : ::testing::Test {
    qv::test::QtScratchDir dir;
    TableSeat alice{"alice", AliceId}, bob{"bob", BobId};
    FakeTableService service;

    void SetUp() override
    {
        test::UseScratchDirs(dir.path().toStdString());
        service.join(alice);
        service.join(bob);
    }
    void TearDown() override { Dirs = TDirs{}; }

    // Alice opens a table with its chat and confirms the settings.
    TTableGameInterf& aliceOpens()
    {
        TTableGameInterf& a = alice.open("chess", {"new"}, WithChat());
        service.settle();
        a.ConfigOkClick(false);
        service.settle();
        return a;
    }
    TTableGameInterf& bobJoins()
    {
        TTableGameInterf& b = bob.open("chess", {"open", "42"}, WithChat());
        service.settle();
        return b;
    }

    // The last "msgtxt" the service received from a user, passed on as the
    // service passes it: to everybody else, or to the recipient alone.
    test::ServiceRequest relayLast(const std::string& from, TableSeat& to)
    {
        for (auto it = service.log.rbegin(); it != service.log.rend(); ++it) {
            if (it->first != from || it->second.action != "msgtxt" || it->second.params.size() != 7)
                continue;
            const auto& p = it->second.params;
            const std::string recipient = p[4] == "*" ? std::string() : p[4].substr(p[4].find('#') + 1);
            // Lines separated by CR, as the service's pushes come.
            to.push("msgtxt=42/" + from + "/" + recipient + "\r" + p[6]);
            return it->second;
        }
        ADD_FAILURE() << "no msgtxt from " << from;
        return {};
    }
};

TEST_F(TableChat, TwoUsersAtATableExchangePublicAndPrivateMessages)
{
    TTableGameInterf& a = aliceOpens();
    TTableGameInterf& b = bobJoins();
    TChatPanel* aliceChat = chatOf(a);
    TChatPanel* bobChat = chatOf(b);
    ASSERT_TRUE(aliceChat && bobChat) << "each table's window has its chat";
    EXPECT_NE(aliceChat->findCopy(BobId), nullptr) << "alice's chat saw bob join";
    EXPECT_NE(bobChat->findCopy(AliceId), nullptr) << "bob's chat knows who was there";

    aliceChat->messageEdit()->setText("hello bob");
    aliceChat->sendToAll();
    service.settle(3);
    const test::ServiceRequest sent = relayLast("alice", bob);
    EXPECT_EQ(sent.params[0], "42") << "the table puts its server id first";
    EXPECT_EQ(sent.params[3], "*");
    EXPECT_EQ(sent.params[4], "*");
    service.settle(3);
    EXPECT_EQ(lastLine(*bobChat), "alice: hello bob");

    bobChat->messageEdit()->setText("just for you");
    bobChat->sendPrivately(AliceId);
    service.settle(3);
    const test::ServiceRequest secret = relayLast("bob", alice);
    EXPECT_EQ(secret.params[4], "1#alice");
    service.settle(3);
    const TChatMessage& got = aliceChat->entry(aliceChat->entryCount() - 1);
    EXPECT_EQ(got.text, "just for you");
    ASSERT_NE(got.recipient, nullptr);
    EXPECT_EQ(got.recipient->ID, AliceId);
}

TEST_F(TableChat, ComingsAndGoingsAreSpokenByTheChatOnly)
{
    TTableGameInterf& a = aliceOpens();
    alice.host.speech.spoken.clear();
    bobJoins();
    const auto& spoken = alice.host.speech.spoken;
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "bob <_app_user_joins>"), 0)
        << "the announcer leaves the join to the chat";
    const std::string joined = "bob [en] <_app_user_joins> (<_app_viewer_only>)\xE2\x80\xA6";
    EXPECT_EQ(lastLine(*chatOf(a)), joined);
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), joined), 1) << "the chat speaks it";
}

// A pushed message longer than any the service relays is kept (and spoken)
// cut to 4096 bytes, never in the middle of a character; a voice message's
// address that long is refused whole.
TEST_F(TableChat, AnOverlongPushedMessageIsCutAndAnOverlongAddressRefused)
{
    aliceOpens();
    TChatPanel* bobChat = chatOf(bobJoins());
    ASSERT_NE(bobChat, nullptr);
    std::string text = "a";
    while (text.size() < 100000)
        text += "\xC3\xA9"; // é: the 4096th byte falls inside one
    bob.push("msgtxt=42/alice/\r" + text);
    service.settle(2);
    ASSERT_GT(bobChat->entryCount(), 0);
    const std::string kept = bobChat->entry(bobChat->entryCount() - 1).text;
    EXPECT_EQ(kept, text.substr(0, 4095));
    EXPECT_LE(bob.host.speech.spoken.back().size(), 4096u + 100u);

    const int entries = bobChat->entryCount();
    bob.push("msgvc=42/alice/\rhttp://127.0.0.1/" + std::string(5000, 'v'));
    service.settle(2);
    EXPECT_EQ(bobChat->entryCount(), entries);
}

} // namespace
} // namespace qv
