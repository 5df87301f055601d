#include "core/config_manager.h"
#include "core/config_text.h"
#include "core/funcs_values.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A table game's manager: public, private (r__), invisible (v__) and client (c__) sections.
struct GameConfig {
    GameConfig()
    {
        TConfigSection& m = game.Sections("m__");
        m.RegisterRemoteParam("bet", cpInt, 0);
        m.RegisterRemoteParam("started", cpBool, false);
        m.RegisterRemoteParam("countplayers", cpInt, 2);
        m.RegisterRemoteParam("status", cpInt, 0);
        m.RegisterRemoteParam("title", cpStr, std::string());
        m.RegisterRemoteParam("rate", cpFloat, 0.0);
        m.RegisterRemoteParam("mode", cpEnum, 0).addEnums({"a", "b", "c"});
        m.RegisterLocalParam("localonly", cpInt, 0);
        game.Sections("r__").RegisterRemoteParam("cards", cpStr, std::string());
        game.Sections("v__").RegisterRemoteParam("hidden", cpInt, 0);
        game.Sections("c__").RegisterRemoteParam("client", cpInt, 0);
    }
    void record(std::string_view section, std::string_view name)
    {
        game.Sections(section).FindParam(name)->OnChanged = [this](TConfigParam& p, const TConfigValue&) {
            fired.push_back(p.Owner.Name + "/" + p.Name);
        };
    }

    TConfigManager game{"game"};
    std::vector<std::string> fired;
};

class ConfigTextTest : public ::testing::Test, public GameConfig { };

TEST_F(ConfigTextTest, SerializesChangedRemoteParameters)
{
    EXPECT_EQ(game.Serialize(true), "");
    EXPECT_EQ(game.PrivateSerializedParams, "");
    game.Sections("m__").SetParam("bet", 100);
    game.Sections("m__").SetParam("started", true);
    game.Sections("m__").SetParam("localonly", 5);
    game.Sections("v__").SetParam("hidden", 1);
    game.Sections("r__").SetParam("cards", std::string("7h,Qs"));
    EXPECT_EQ(game.Serialize(true), "{game,[{m__,[{bet,100},{started,true}]}]}.");
    EXPECT_EQ(game.PrivateSerializedParams, "{game,[{r__,[{cards,\"7h,Qs\"}]}]}.");
    EXPECT_EQ(game.Serialize(true), ""); // sent once
    EXPECT_EQ(game.Serialize(false),
              "{game,[{m__,[{bet,100},{started,true},{countplayers,2},{status,0},{title,\"\"},{rate,0},{mode,0}]},"
              "{c__,[{client,0}]}]}.");
}

TEST_F(ConfigTextTest, FloatsAreWrittenInSinglePrecisionWithAFullStop)
{
    // Beyond the single range the largest single goes out: "INF" could not be read back.
    const std::pair<double, std::string> cases[] = {
        {0.2, "0.2"},       {-1.5, "-1.5"},          {1e20, "1E20"},
        {100000, "100000"}, {1e300, "3.4028235E38"}, {-4e38, "-3.4028235E38"}};
    for (const auto& [value, text] : cases) {
        game.Sections("m__").SetParam("rate", value);
        const std::string sent = game.Serialize(true);
        EXPECT_EQ(sent, "{game,[{m__,[{rate," + text + "}]}]}.");
        GameConfig other;
        EXPECT_TRUE(other.game.Deserialize(sent)) << sent;
    }
}

TEST_F(ConfigTextTest, RoundTripBetweenTwoManagers)
{
    const std::string titles[] = {"a,b", "{braces}", "say \"hi\"", "\"", "[list]", ""};
    std::int32_t bet = 0;
    for (const std::string& title : titles) {
        GameConfig other;
        game.Sections("m__").SetParam("title", std::string("x")); // make sure the value changes
        game.Sections("m__").SetParam("title", title);
        game.Sections("m__").SetParam("bet", ++bet);
        const std::string text = game.Serialize(true);
        ASSERT_TRUE(other.game.Deserialize(text)) << text;
        EXPECT_EQ(other.game.Sections("m__").FindParam("title")->AsString(), title) << text;
        EXPECT_EQ(other.game.Sections("m__").GetParam("bet"), game.Sections("m__").GetParam("bet")) << text;
        EXPECT_EQ(other.game.Serialize(true), ""); // applied values are not echoed
    }
}

TEST_F(ConfigTextTest, AppliesALongListToItsEnd)
{
    // Many items, in many sections: each is taken off the list without copying the rest.
    std::string params;
    std::string sections;
    for (int i = 1; i <= 100000; ++i)
        params += (i > 1 ? ",{bet," : "{bet,") + std::to_string(i) + "}";
    for (int i = 0; i < 10000; ++i)
        sections += "{c__,[{client," + std::to_string(i) + "}]},";
    ASSERT_TRUE(game.Deserialize("{game,[" + sections + "{m__,[" + params + "]}]}."));
    EXPECT_EQ(game.Sections("m__").GetParam("bet"), TConfigValue(std::int32_t{100000}));
    EXPECT_EQ(game.Sections("c__").GetParam("client"), TConfigValue(std::int32_t{9999}));
}

TEST_F(ConfigTextTest, RefusesBadTexts)
{
    const std::string bad[] = {
        "{game,[{m__,[{bet,5}]}]}",     // no final full stop
        "{other,[{m__,[{bet,5}]}]}.",   // another manager
        "{GAME,[{m__,[{bet,5}]}]}.",    // the name is case-sensitive
        "{game,[{nosuch,[{bet,5}]}]}.", // unknown section
        "{game,[{m__,[{nosuch,5}]}]}.", // unknown parameter
        "{game,[{m__,[{mode,3}]}]}.",   // enum index outside the items
        "{game,[{m__,[{mode,-1}]}]}.",  ".",
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(game.Deserialize(text)) << text;
        EXPECT_FALSE(game.Deserializing);
    }
    EXPECT_EQ(game.Sections("m__").GetParam("bet"), TConfigValue(std::int32_t{0}));
    EXPECT_EQ(game.Sections("m__").GetParam("mode"), TConfigValue(std::int32_t{0}));
    // Items before the failing one stay applied.
    EXPECT_FALSE(game.Deserialize("{game,[{m__,[{bet,7},{nosuch,1}]}]}."));
    EXPECT_EQ(game.Sections("m__").GetParam("bet"), TConfigValue(std::int32_t{7}));
}

// A manager whose received texts hold what other clients wrote passes over
// what it does not have, and what it cannot read, and applies the rest.
TEST_F(ConfigTextTest, AManagerThatSkipsUnknownItemsAppliesTheRestOfTheText)
{
    record("m__", "bet");
    game.SkipsUnknownItems = true;
    const std::string text = "{game,[{c__,[{zzz,1},{client,4}]},{nosuch,[{x,1}]},"
                             "{m__,[{bet,x},{mode,7},{countplayers,99999999999},{NoSuch,\"a}b\"},{bet,5},{mode,2}]},"
                             "{r__,[{cards,\"Qs\"}]}]}.";
    EXPECT_TRUE(game.Deserialize(text));
    EXPECT_EQ(game.Sections("c__").GetParam("client"), TConfigValue(std::int32_t{4}));
    EXPECT_EQ(game.Sections("m__").GetParam("bet"), TConfigValue(std::int32_t{5}));
    EXPECT_EQ(game.Sections("m__").GetParam("mode"), TConfigValue(std::int32_t{2}));
    EXPECT_EQ(game.Sections("m__").GetParam("countplayers"), TConfigValue(std::int32_t{2}));
    EXPECT_EQ(game.Sections("r__").FindParam("cards")->AsString(), "Qs");
    EXPECT_FALSE(game.SectionExists("nosuch"));
    EXPECT_EQ(fired, std::vector<std::string>{"m__/bet"});
    EXPECT_EQ(game.SkippedCount, 6u);
    EXPECT_EQ(game.SkippedItems,
              (std::vector<std::string>{"c__.zzz", "nosuch", "m__.bet", "m__.mode", "m__.countplayers", "m__.NoSuch"}));
    EXPECT_EQ(game.Serialize(true), "") << "applied values are not sent back";

    // A text that is not of this form is still refused, and the count starts again.
    EXPECT_FALSE(game.Deserialize("{game,[{m__,[{bet}]}]}."));
    EXPECT_EQ(game.SkippedCount, 0u);
    // A read-only parameter still raises.
    game.Sections("m__").FindParam("title")->SetReadonly();
    EXPECT_THROW(game.Deserialize("{game,[{m__,[{zzz,1},{title,\"new\"}]}]}."), EConfigError);
}

TEST_F(ConfigTextTest, EventsAreHeldBackAndDeliveredClientSectionFirst)
{
    record("m__", "bet");
    record("m__", "countplayers");
    record("c__", "client");
    game.Sections("m__").FindParam("countplayers")->OnChanged = [this](TConfigParam& p, const TConfigValue&) {
        fired.push_back(std::string(game.Deserializing ? "during:" : "after:") + p.Name);
    };
    ASSERT_TRUE(game.Deserialize("{game,[{m__,[{bet,5},{countplayers,4}]},{c__,[{client,1}]}]}."));
    EXPECT_EQ(fired, (std::vector<std::string>{"during:countplayers", "c__/client", "m__/bet"}));
    EXPECT_FALSE(game.Sections("m__").FindParam("bet")->EventPending);
}

TEST_F(ConfigTextTest, StatusEventWaitsWhileOnlyThePrivatePartArrives)
{
    record("m__", "status");
    game.StatusChangedEventWhenSerialized = true;
    game.Sections("m__").SetParam("status", 1); // outside an application: held back too
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(game.StatusChangedEventSerialized());
    ASSERT_TRUE(game.Deserialize("{game,[{r__,[{cards,\"x\"}]}]}."));
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(game.StatusChangedEventSerialized());
    ASSERT_TRUE(game.Deserialize("{game,[{m__,[{bet,1}]}]}."));
    EXPECT_EQ(fired, (std::vector<std::string>{"m__/status"}));
    EXPECT_TRUE(game.StatusChangedEventSerialized());
}

TEST_F(ConfigTextTest, AFailingApplyStillDeliversHeldBackEvents)
{
    record("m__", "bet");
    game.Sections("m__").FindParam("title")->SetReadonly();
    // bet changes, then the read-only title raises out of Deserialize.
    EXPECT_THROW(game.Deserialize("{game,[{m__,[{bet,9},{title,\"new\"}]}]}."), EConfigError);
    EXPECT_EQ(fired, (std::vector<std::string>{"m__/bet"}));
    EXPECT_FALSE(game.Deserializing);
    fired.clear();
    EXPECT_THROW(game.Deserialize("{game,[{m__,[{bet,10},{started,true},{countplayers,x}]}]}."), ConversionError);
    EXPECT_EQ(fired, (std::vector<std::string>{"m__/bet"}));
    EXPECT_FALSE(game.Deserializing);
}

TEST_F(ConfigTextTest, AThrowingHandlerDoesNotKeepOtherEventsBack)
{
    record("c__", "client");
    game.Sections("m__").FindParam("bet")->OnChanged = [](TConfigParam&, const TConfigValue&) {
        throw EConfigError("handler failed");
    };
    record("m__", "started");
    EXPECT_THROW(game.Deserialize("{game,[{m__,[{bet,1},{started,true}]},{c__,[{client,2}]}]}."), EConfigError);
    EXPECT_EQ(fired, (std::vector<std::string>{"c__/client", "m__/started"}));
}

TEST(ConfigTextSplit, HelpersFollowTheTextForm)
{
    std::string name;
    std::string rest;
    EXPECT_TRUE(SplitBraced(" {m__,[{a,1}]} ", name, rest));
    EXPECT_EQ(name, "m__");
    EXPECT_EQ(rest, "{a,1}");
    EXPECT_TRUE(SplitBraced("{a,}", name, rest));
    EXPECT_EQ(rest, "");
    EXPECT_FALSE(SplitBraced("{,1}", name, rest));
    EXPECT_FALSE(SplitBraced("{ab}", name, rest));
    EXPECT_FALSE(SplitBraced("{a,1", name, rest));

    std::string item;
    std::string list = " {a,1},{b,\"}{\"},{c,3} ";
    NextBracedItem(item, list);
    EXPECT_EQ(item, "{a,1}");
    NextBracedItem(item, list);
    EXPECT_EQ(item, "{b,\"}{\"}");
    NextBracedItem(item, list);
    EXPECT_EQ(item, "{c,3}");
    EXPECT_EQ(list, "");
    list = "{a,1";
    NextBracedItem(item, list);
    EXPECT_EQ(item, "");
    EXPECT_EQ(list, "{a,1");

    EXPECT_EQ(UnquoteValue("\"x\""), "x");
    EXPECT_EQ(UnquoteValue("\"\""), "");
    EXPECT_EQ(UnquoteValue("\""), "\"");
    EXPECT_EQ(UnbracketList("[]"), "");
    EXPECT_EQ(UnbracketList("[a]"), "a");
    EXPECT_EQ(QuoteConfigString("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(UnquoteConfigString("\"a\"\"b\""), "a\"b");
}

} // namespace
} // namespace qv
