#include "core/config_manager.h"
#include "core/funcs_values.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

struct ChangeLog {
    std::vector<std::pair<std::string, TConfigValue>> events; // name, old value
    TConfigParam::TConfigParamChangedEvent handler()
    {
        return [this](TConfigParam& p, const TConfigValue& old) { events.emplace_back(p.Name, old); };
    }
};

TEST(ConfigStore, NamesAreTrimmedAndLowerCased)
{
    TConfigManager config("app");
    TConfigParam& param = config.Sections(" Init ").RegisterLocalParam("MixedCase", cpInt, 3);
    EXPECT_EQ(param.Name, "mixedcase");
    EXPECT_EQ(&config.Sections("INIT"), &param.Owner);
    EXPECT_TRUE(config.SectionExists("  init"));
    EXPECT_FALSE(config.SectionExists("other"));
    EXPECT_EQ(config.count(), 1);
    EXPECT_EQ(config.Sections("init").FindParam(" MIXEDCASE "), &param);
    EXPECT_EQ(std::get<std::int32_t>(config.Sections("init").GetParam("MIXEDCASE ")), 3);
}

TEST(ConfigStore, ValuesKeepTheTypeOfTheirParameter)
{
    TConfigManager config("app");
    TConfigSection& s = config.Sections("t");
    const struct {
        TConfigParamType type;
        TConfigValue given;
        TConfigValue stored;
    } cases[] = {
        {cpBool, std::int32_t{5}, true},
        {cpBool, std::string("false"), false},
        {cpInt, 2.5, std::int32_t{2}}, // halves to even
        {cpInt, std::string(" 42 "), std::int32_t{42}},
        {cpUint, std::int32_t{-1}, std::uint32_t{4294967295u}},
        {cpFloat, std::string("0.25"), 0.25},
        {cpFloat, std::int32_t{3}, 3.0},
        {cpStr, 0.2, std::string("0.2")},
        {cpStr, true, std::string("true")},
        {cpSet, std::int32_t{5}, std::uint32_t{5}},
    };
    int n = 0;
    for (const auto& c : cases) {
        TConfigParam& p = s.RegisterLocalParam("p" + std::to_string(n++), c.type, TConfigValue{std::int32_t{0}});
        p.SetValue(c.given);
        EXPECT_EQ(p.Value(), c.stored) << p.Name;
    }
    TConfigParam& number = s.RegisterLocalParam("number", cpInt, 0);
    EXPECT_THROW(number.SetValue(std::string("12x")), ConversionError);
    try {
        number.SetValue(std::string("abc"));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(ConfigStore, ChangeFlagsAndImmediateEvent)
{
    TConfigManager config("app");
    TConfigSection& s = config.Sections("init");
    TConfigParam& p = s.RegisterLocalParam("volume", cpFloat, 0.2);
    p.SetValue(0.5); // no handler: the event waits
    EXPECT_TRUE(p.EventPending);
    EXPECT_TRUE(p.IsChanged);
    EXPECT_TRUE(s.IsChanged);
    ChangeLog log;
    p.OnChanged = log.handler();
    p.SetValue(0.7);
    EXPECT_FALSE(p.EventPending);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].second, TConfigValue(0.5));
    EXPECT_EQ(p.OldValue, TConfigValue(0.5));
    p.SetValue(0.7); // equal value: nothing
    EXPECT_EQ(log.events.size(), 1u);
}

TEST(ConfigStore, ReadOnlyRefusesChangesWithTheExactMessage)
{
    TConfigManager config("app");
    TConfigSection& s = config.Sections("init");
    TConfigParam& p = s.RegisterLocalParam("name", cpStr, std::string("a"));
    p.SetReadonly();
    p.SetValue(std::string("a")); // same value: no check
    try {
        p.SetValue(std::string("b"));
        FAIL() << "no exception";
    } catch (const EConfigError& e) {
        EXPECT_STREQ(e.what(), "Can't change parameter, read-only: app.init.name (old value: a, new value: b).");
    }
    EXPECT_EQ(p.AsString(), "a");
    EXPECT_FALSE(p.IsChanged);

    TConfigParam& q = s.RegisterLocalParam("flag", cpBool, false);
    s.SetReadonly();
    EXPECT_THROW(q.SetValue(true), EConfigError);
}

TEST(ConfigStore, RegisteringAgain)
{
    TConfigManager config("app");
    TConfigSection& s = config.Sections("t");
    TConfigParam& local = s.RegisterLocalParam("mode", cpEnum, 1);
    local.addEnums({" One", "TWO ", "three"});
    EXPECT_EQ(local.EnumItems, (std::vector<std::string>{"one", "two", "three"}));
    local.SetValue(2);
    TConfigParam& again = s.RegisterLocalParam("MODE", cpEnum, 0, true);
    EXPECT_EQ(&again, &local);
    EXPECT_EQ(std::get<std::int32_t>(again.DefaultValue), 1); // default and visibility unchanged
    EXPECT_FALSE(again.Visible);
    EXPECT_TRUE(again.EnumItems.empty());
    EXPECT_EQ(std::get<std::int32_t>(again.Value()), 2);

    ChangeLog log;
    TConfigParam& remote = s.RegisterRemoteParam("bet", cpInt, 10);
    remote.OnChanged = log.handler();
    remote.SetValue(20);
    s.RegisterRemoteParam("bet", cpInt, 99);
    EXPECT_EQ(std::get<std::int32_t>(remote.Value()), 10);
    EXPECT_EQ(std::get<std::int32_t>(remote.OldValue), 10);
    EXPECT_FALSE(remote.IsChanged);
    EXPECT_FALSE(remote.EventPending);
    EXPECT_EQ(log.events.size(), 1u); // the reset fired nothing
}

TEST(ConfigStore, UnregisteredNamesRaiseTheExactTexts)
{
    TConfigManager config("game");
    TConfigSection& s = config.Sections("m__");
    TConfigParam& bet = s.RegisterRemoteParam("bet", cpInt, 0);
    bet.SetValue(100);
    s.RegisterLocalParam("local", cpInt, 0);
    const std::string data = "{m__,[{bet,100}]}";
    try {
        (void)s.GetParam(" Missing ");
        FAIL();
    } catch (const EConfigError& e) {
        EXPECT_EQ(std::string(e.what()), "missing: parameter don't registered! Data=\"" + data + "\"");
    }
    try {
        s.SetParam("missing", 1);
        FAIL();
    } catch (const EConfigError& e) {
        EXPECT_EQ(std::string(e.what()), "missing: parameter don't registered! data=" + data);
    }
    try {
        s.GetEnums("missing");
        FAIL();
    } catch (const EConfigError& e) {
        EXPECT_STREQ(e.what(), "missing: parameter don't registered!");
    }
    // Building the error text did not mark the change as sent.
    EXPECT_TRUE(bet.IsChanged);
    EXPECT_EQ(config.Serialize(true), "{game,[" + data + "]}.");
}

TEST(ConfigStore, EnumAndSetItemForms)
{
    TConfigManager config("app");
    TConfigSection& s = config.Sections("t");
    TConfigParam& e = s.RegisterLocalParam("e", cpEnum, 1);
    e.addEnums({"a", "b", "c"});
    TConfigParam& set = s.RegisterLocalParam("s", cpSet, 4);
    set.addEnums({"a", "b", "c"});
    const std::pair<std::string, int> enumCases[] = {{"b", 1}, {"C", 2}, {"", 1}, {"x", 1}};
    for (const auto& [text, index] : enumCases)
        EXPECT_EQ(e.EnumIndex(text), index) << text;
    const std::pair<std::string, std::uint32_t> setCases[] = {
        {"{b,x}", 2}, {"{}", 0}, {"", 4}, {"{a, c}", 5}, {"a,b", 3}, {"{A,B,C}", 7},
    };
    for (const auto& [text, bits] : setCases)
        EXPECT_EQ(set.TextToBits(text), bits) << text;
    set.SetValue(5);
    EXPECT_EQ(set.BitsToText(), "{a,c}");
    set.SetValue(0);
    EXPECT_EQ(set.BitsToText(), "{}");
}

TEST(ConfigStore, EnumIndexOutsideTheItemsIsRefused)
{
    TConfigManager config("app");
    TConfigParam& e = config.Sections("t").RegisterLocalParam("e", cpEnum, 0);
    e.addEnums({"a", "b"});
    EXPECT_THROW(e.SetValue(2), EConfigError);
    EXPECT_THROW(e.SetValue(-1), EConfigError);
    e.SetValue(1);
    EXPECT_EQ(std::get<std::int32_t>(e.Value()), 1);
}

TEST(ConfigStore, ResetClearHandlersAndRemoveSections)
{
    TConfigManager config("game");
    TConfigSection& s = config.Sections("m__");
    TConfigParam& p = s.RegisterRemoteParam("bet", cpInt, 5);
    ChangeLog log;
    p.OnChanged = log.handler();
    p.SetValue(7);
    s.ResetToDefaults();
    EXPECT_EQ(std::get<std::int32_t>(p.Value()), 5);
    EXPECT_TRUE(p.IsChanged); // no flag changed
    s.ClearOnChanged();
    p.SetValue(8);
    EXPECT_EQ(log.events.size(), 1u);

    config.Sections("p__1");
    config.Sections("p__2");
    config.RemoveSectionsNotIn({" M__ ", "p__2"});
    EXPECT_EQ(config.count(), 2);
    EXPECT_TRUE(config.SectionExists("m__"));
    EXPECT_FALSE(config.SectionExists("p__1"));
}

} // namespace
} // namespace qv
