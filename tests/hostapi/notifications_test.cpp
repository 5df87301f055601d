// The notifications registry: one notification per group, identifiers from a
// counter, and click procedures that never reach a cleared program.
#include "engine/script.h"
#include "scripthost/api/notifications.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(Notifications, AGroupIsTrimmedAndLowerCasedAndKeepsItsNotification)
{
    TNotifications list;
    TNotification& first = list.GetItems("  News ");
    EXPECT_EQ(&list.GetItems("NEWS"), &first);
    EXPECT_EQ(first.groupID(), "news");
    // The counter starts at 1 and counts before each use.
    EXPECT_EQ(first.ID(), 2u);
    EXPECT_EQ(list.GetItems("other").ID(), 3u);
    // An empty notification: no click, default sound on.
    EXPECT_EQ(first.Title(), "");
    EXPECT_EQ(first.lifeTime(), 0);
    EXPECT_TRUE(first.defSound());
    EXPECT_FALSE(first.OnClick());
}

TEST(Notifications, ShowReplacesAllButIdentifierAndGroup)
{
    TNotifications list;
    TNotification& n = list.GetItems("chat");
    n.Show({nullptr, "  hello  ", "  Title", 30, 7, false});
    EXPECT_EQ(n.ID(), 2u);
    EXPECT_EQ(n.groupID(), "chat");
    EXPECT_EQ(n.Message(), "hello");
    EXPECT_EQ(n.Title(), "Title");
    EXPECT_EQ(n.lifeTime(), 30);
    EXPECT_EQ(n.Number(), 7);
    EXPECT_FALSE(n.defSound());
}

TEST(Notifications, ClearAndRemove)
{
    TNotifications list;
    list.GetItems("a");
    list.GetItems("b");
    const engine::Variant handle = list.GetItems("b").scriptValue();
    list.Clear(" B ");
    EXPECT_EQ(list.count(), 1u);
    // Scripts holding the freed notification hold a freed handle.
    EXPECT_EQ(engine::liveInstance(handle), nullptr);
    list.Clear();
    EXPECT_EQ(list.count(), 0u);

    // A notification freed directly leaves the registry: its group gets a new one.
    TNotification& n = list.GetItems("c");
    const std::uint32_t id = n.ID();
    list.Remove(n);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_GT(list.GetItems("c").ID(), id);
}

TEST(Notifications, AClickProcedureOfAClearedProgramIsNotCalled)
{
    TNotifications list;
    TNotification& n = list.GetItems("g");
    int calls = 0;
    {
        engine::TfsScript script;
        script.addFunction("procedure Count;", [&](engine::HostCall&) {
            ++calls;
            return engine::Variant();
        });
        script.setLines("procedure Clicked(Sender: TObject); begin Count; end; begin end.");
        ASSERT_TRUE(script.build() && script.execute()) << script.errorMessage();
        n.setOnClick(
            script.createEvent(engine::Variant::nil(), "Clicked", engine::parseParameterList("Sender: TObject")));
        n.Click();
        EXPECT_EQ(calls, 1);
        script.clear();
        n.Click();
        EXPECT_EQ(calls, 1);
    }
    // The program is gone altogether: still nothing is called.
    n.Click();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace qv::test
