/*
 * Checks how a server push is split into lines and passed to typed handlers, and how a reply
 * listing pending starts is read into entries taken one at a time. A Trace builds a PushHandlers
 * set whose callbacks each append a tagged string, so every test compares the exact sequence of
 * calls RoutePush made. The cases cover trimming, number parsing and range checks, keeping only
 * the latest repeated value, the limit on lines, and table lines that a handler consumes from a
 * shared deque. The PendingStarts tests show that setFromReply keeps malformed entries and
 * takeNext then skips them.
 */
#include "scripthost/interfaces/push_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Every handler writes what it received into one trace, in call order.
struct Trace {
    // One tagged string per handler call, so the order of entries is the order in which RoutePush
    // invoked the handlers.
    std::vector<std::string> calls;

    // The returned callbacks capture this, so the Trace must outlive every RoutePush call that
    // uses them.
    PushHandlers handlers()
    {
        PushHandlers h;
        h.presenceOnSite = [this](const std::string& s) { calls.push_back("site " + s); };
        h.unreadNotifications = [this](std::uint32_t n) { calls.push_back("notif " + std::to_string(n)); };
        h.runits = [this](std::int32_t t, std::int32_t c) {
            calls.push_back("runits " + std::to_string(t) + " " + std::to_string(c));
        };
        h.friendNickChanged = [this](const std::string& s) { calls.push_back("nick " + s); };
        h.friendAdded = [this](const std::string& s) { calls.push_back("add " + s); };
        h.friendRemoved = [this](const std::string& s) { calls.push_back("rem " + s); };
        // The table handler gets the deque of remaining lines and pops exactly one, so the trace
        // shows one table entry per table line, holding the whole line.
        h.tablePush = [this](std::deque<std::string>& lines) {
            calls.push_back("table " + lines.front());
            lines.pop_front();
        };
        return h;
    }
};

// One push text and the exact trace it must produce.
struct PushCase {
    const char* push;
    std::vector<std::string> expected;
};

TEST(PushRouter, LinesReachTheirHandlersInOrder)
{
    // A notification count always shows as a 0 first and then the value, and a value that is not a
    // non-negative number shows as 0. Runits need two numbers split by '/'; a bad part or a value
    // past 32 bits drops that runits line alone. Keys match case-sensitively, and a key without
    // '=' gets an empty value.
    const std::vector<PushCase> cases{
        {"presenceonsite= anna \n", {"site anna"}},
        {"newnotifications=7", {"notif 0", "notif 7"}},
        {"newnotifications=many", {"notif 0", "notif 0"}},
        {"newnotifications=-3", {"notif 0", "notif 0"}},
        {"runits=120/-5\nremfriend=bob", {"runits 120 -5", "rem bob"}},
        {"runits=120", {}},
        {"runits=abc/5\nremfriend=bob", {"rem bob"}},
        {"runits=99999999999/1", {}},
        {"updnickfriend=Ann#anna", {"nick Ann#anna"}},
        {"addfriend=Ann@#anna\r\naddfriend=Bob@$bob", {"add Ann@#anna", "add Bob@$bob"}},
        {"unknown=1\n\nremfriend=x", {"rem x"}},
        {"Runits=1/1", {}},
        {"tgsm=12;hello\nrunits=5/1", {"table tgsm=12;hello", "runits 5 1"}},
        {"remfriend", {"rem "}},
        {"", {}},
        // Only the latest count and runits matter, where they stand in the push.
        {"runits=10/1\nremfriend=a\nrunits=12/2\nremfriend=b", {"rem a", "runits 12 2", "rem b"}},
        {"newnotifications=1\nnewnotifications=3\naddfriend=x", {"notif 0", "notif 3", "add x"}},
        {"runits=10/1\nrunits=bad", {}},
    };
    // A fresh Trace per case keeps the expectations independent, and the push text is the failure
    // message, so a broken case can be found.
    for (const PushCase& c : cases) {
        Trace trace;
        EXPECT_NO_THROW(RoutePush(c.push, trace.handlers())) << c.push;
        EXPECT_EQ(trace.calls, c.expected) << c.push;
    }
}

// A handler that consumes nothing, or no handler at all, must leave the router dropping the table
// line and going on to the next line, not retrying it.
TEST(PushRouter, TableLinesWithoutATableOrUnconsumedAreDropped)
{
    Trace trace;
    PushHandlers h = trace.handlers();
    h.tablePush = [](std::deque<std::string>&) {}; // takes nothing: must not loop
    RoutePush("msgtxt=3;hi\nremfriend=bob", h);
    EXPECT_EQ(trace.calls, std::vector<std::string>{"rem bob"});

    h.tablePush = nullptr;
    RoutePush("starttgame=3\nremfriend=ann", h);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"rem bob", "rem ann"}));
}

// Each pass adds two lines split by CR alone, 400000 in all. Only the first MaxPushLines are
// routed: MaxPushLines / 2 remfriend calls plus one runits call for the last runits among them.
// Index MaxPushLines / 2 - 1 holding u499 and the runits being 499 means the limit here is 1000
// lines.
TEST(PushRouter, AFloodIsCutToItsFirstLinesAndRepeatedValuesToTheLast)
{
    std::string flood;
    for (int i = 0; i < 200000; ++i)
        flood += "remfriend=u" + std::to_string(i) + "\rrunits=" + std::to_string(i) + "/1\r";
    Trace trace;
    RoutePush(flood, trace.handlers());
    ASSERT_EQ(trace.calls.size(), MaxPushLines / 2 + 1);
    EXPECT_EQ(trace.calls.front(), "rem u0");
    EXPECT_EQ(trace.calls[MaxPushLines / 2 - 1], "rem u499");
    EXPECT_EQ(trace.calls.back(), "runits 499 1");
}

// The reply is trimmed and split on '|'. Of the six entries only the first and last are well
// formed, so two calls return starts split at '#' into name and argument, and a third returns
// nothing.
TEST(PendingStarts, StartsOneWellFormedEntryPerCall)
{
    PendingStarts pending;
    pending.setFromReply("  tgam/durak#17|broken|tgam/../evil#1|tgam/poker#x#y|durak#5|tgam/chess#42 ");
    auto first = pending.takeNext();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "tgam/durak");
    EXPECT_EQ(first->argument, "17");
    auto second = pending.takeNext();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "tgam/chess");
    EXPECT_EQ(second->argument, "42");
    EXPECT_FALSE(pending.takeNext());
    EXPECT_TRUE(pending.empty());
}

TEST(PendingStarts, MalformedEntriesStartNothing)
{
    // A start name is "kind/name" with both parts plain names; the argument is
    // one request parameter.
    for (const char* entry : {"broken", "durak#17", "tgam/durak", "/durak#1", "tgam/#1", "tgam/a/b#1", "tgam/.hidden#1",
                              "tg am/durak#1", "tgam/durak#", "tgam/durak#1\r2", "tgam/durak#1#2", "../tgam/x#1"}) {
        // A malformed entry counts as pending until takeNext looks at it; that call discards it,
        // returns nothing and leaves the list empty.
        PendingStarts pending;
        pending.setFromReply(entry);
        EXPECT_FALSE(pending.empty()) << entry;
        EXPECT_FALSE(pending.takeNext()) << entry;
        EXPECT_TRUE(pending.empty()) << entry;
    }
}

TEST(PendingStarts, NoneOrAnEmptyReplyLeavesNothingToStart)
{
    PendingStarts pending;
    // The word no, once trimmed, means nothing to start, and so does an empty reply; neither
    // leaves an entry pending.
    pending.setFromReply(" no ");
    EXPECT_TRUE(pending.empty());
    pending.setFromReply("");
    EXPECT_TRUE(pending.empty());
}

} // namespace
} // namespace qv
