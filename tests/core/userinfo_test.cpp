/*
 * Tests TUserInfo's record form. SaveToString base64-encodes a fixed binary layout, and
 * LoadFromString reads it back. Loading strips marks that reorder text from the names and refuses
 * a damaged record whole, changing nothing and firing no event. The change hooks can veto a flag
 * both when it is set directly and when it is loaded. Clear resets the fields but keeps the
 * language and platform.
 */
#include "core/packing.h"
#include "core/userinfo.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UserInfo, FreshRecordHasTheExactBytes)
{
    const TUserInfo user("en");
    const std::string bytes = Base64Decode(user.SaveToString());
    std::string expected;
    expected += std::string("\x00\x01", 2);               // invisible, viewer only
    expected += std::string(4 + 3 + 2 + 4 + 8 + 4, '\0'); // ID, ad/role/gender, qv, runits, reserved, in
    expected += std::string("\x00\x00\x01", 3);           // logged in, away, chat enabled
    expected += std::string(5, '\0');                     // aa, su, tt, dv, na
    expected += std::string(4, '\0');                     // name
    // Text fields are stored as a four-byte little-endian length followed by the bytes, so "en"
    // takes 2 + 4 bytes.
    expected += std::string("\x02\x00\x00\x00"
                            "en",
                            6);
    expected += std::string("\x06\x00\x00\x00"
                            "win64R",
                            10);
    // The record ends with 32 zero bytes.
    expected += std::string(8 * 4, '\0');
    // 2 + 25 + 3 + 5 + 4 + 6 + 10 + 32 = 87 bytes.
    EXPECT_EQ(bytes.size(), 87u);
    EXPECT_EQ(bytes, expected);
}

TEST(UserInfo, RoundTripGivesEqualFields)
{
    TUserInfo user("ru");
    user.name = "anna";
    user.NickName = "Аня";
    user.FirstName = "Anna";
    user.LastName = "K";
    user.ml = "m";
    user.bd = "2000-01-01";
    user.ct = "Minsk";
    user.ip = "10.0.0.1";
    user.Role = ROLE_ADMIN;
    user.ad = 7;
    user.Gender = g_female;
    user.qv = -2;
    user.UpdateRunits(-1234, false);
    user.reserved = 0x0102030405060708ull;
    user.ID = 0xFFFFFFFFu;
    user.in = 42;
    user.SetLoggedIn(true);
    user.SetAway(true);
    user.SetChatEnabled(false);
    user.SetInvisible(true);
    user.SetViewerOnly(false);
    user.aa = user.tt = user.na = true;
    user.cg = {"one", "two"};

    TUserInfo copy("en");
    // The copy is made with "en" but reads "ru" from the record, which shows LangCode travels in
    // the record.
    ASSERT_TRUE(copy.LoadFromString(user.SaveToString()));
    // Saving the copy again compares every stored field byte for byte.
    EXPECT_EQ(copy.SaveToString(), user.SaveToString());
    EXPECT_EQ(copy.cg, user.cg);
    EXPECT_EQ(copy.NickName, "Аня");
    EXPECT_EQ(copy.Runits(), -1234);
    EXPECT_EQ(copy.LangCode, "ru");
    EXPECT_EQ(copy.qv, -2); // signed: the field's two bytes are FE FF
    EXPECT_TRUE(copy.Invisible());
    EXPECT_FALSE(copy.ViewerOnly());
}

TEST(UserInfo, NamesFromARecordLoseMarksThatReorderThem)
{
    TUserInfo user("en");
    user.name = "bob";
    // U+202E (right-to-left override), U+2066 (left-to-right isolate) and U+200F (right-to-left
    // mark) must each be dropped on load.
    user.NickName = "\u202EboB";
    user.FirstName = "Bo\u2066b";
    user.LastName = "\u200FK";
    TUserInfo copy("en");
    ASSERT_TRUE(copy.LoadFromString(user.SaveToString()));
    EXPECT_EQ(copy.NickName, "boB");
    EXPECT_EQ(copy.FirstName, "Bob");
    EXPECT_EQ(copy.LastName, "K");
}

TEST(UserInfo, DamagedRecordsAreRefusedWhole)
{
    TUserInfo source("en");
    source.name = "peer";
    source.ID = 5;
    const std::string bytes = Base64Decode(source.SaveToString());
    std::string hugeLength = bytes;
    // The name's four-byte length starts at offset 35 (2 + 25 + 3 + 5). "peer" stores 04 00 00 00,
    // which becomes FF 00 00 7F, about 2.1 billion.
    hugeLength[35] = '\xFF'; // the name's length now runs far past the end
    hugeLength[38] = '\x7F';
    // The damaged inputs are: empty text, non-base64 text, a record cut just before the name
    // length, a record one byte short, and the oversized length.
    const std::string damaged[] = {
        "",
        "not base64 at all!",
        Base64Encode(bytes.substr(0, 34)),
        Base64Encode(bytes.substr(0, bytes.size() - 1)),
        Base64Encode(hugeLength),
    };
    for (const std::string& text : damaged) {
        TUserInfo user("de");
        user.name = "kept";
        int events = 0;
        user.OnChanged = [&](TUserInfo&) { ++events; };
        // A refused record leaves the name, ID and language untouched and fires no OnChanged.
        EXPECT_FALSE(user.LoadFromString(text)) << text;
        EXPECT_EQ(user.name, "kept");
        EXPECT_EQ(user.ID, 0u);
        EXPECT_EQ(user.LangCode, "de");
        EXPECT_EQ(events, 0);
    }
}

TEST(UserInfo, VetoAndEvents)
{
    TUserInfo user("en");
    int changed = 0;
    int runitsEvents = 0;
    user.OnChanged = [&](TUserInfo&) { ++changed; };
    user.OnRunitsChange = [&](TUserInfo&, std::int32_t value, std::int32_t delta, bool) {
        ++runitsEvents;
        EXPECT_EQ(value, 10);
        EXPECT_EQ(delta, 10);
    };
    bool sawNewValue = false;
    // The hook already sees the new value, and setting allow to false restores the old one. The
    // veto also suppresses OnChanged.
    user.OnInvisibleChanging = [&](TUserInfo& sender, bool& allow) {
        sawNewValue = sender.Invisible();
        allow = false;
    };
    user.SetInvisible(true);
    EXPECT_TRUE(sawNewValue);
    EXPECT_FALSE(user.Invisible());
    EXPECT_EQ(changed, 0);

    user.UpdateRunits(0, false); // same value: OnChanged only
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(runitsEvents, 0);
    // Going from 0 to 10 gives both value 10 and delta 10.
    user.UpdateRunits(10, true);
    EXPECT_EQ(runitsEvents, 1);

    int away = 0;
    user.OnAwayChanged = [&](TUserInfo&) { ++away; };
    user.SetAway(true);
    // Setting the same value again changes nothing and fires no event.
    user.SetAway(true);
    EXPECT_EQ(away, 1);

    // A refused flag in a received record stays as it was; the rest is read.
    TUserInfo peer("en");
    peer.SetInvisible(true);
    peer.ID = 9;
    // The veto hook also runs while a record loads. Invisible stays false, while the other fields,
    // such as ID, are read.
    ASSERT_TRUE(user.LoadFromString(peer.SaveToString()));
    EXPECT_FALSE(user.Invisible());
    EXPECT_EQ(user.ID, 9u);
}

TEST(UserInfo, ClearKeepsLanguageAndPlatform)
{
    TUserInfo user("ru");
    user.name = "x";
    user.SetViewerOnly(false);
    user.cg = {"a"};
    user.Clear();
    EXPECT_EQ(user.name, "");
    // Clear restores the fresh default of ViewerOnly being set, as in the byte layout above.
    EXPECT_TRUE(user.ViewerOnly());
    EXPECT_TRUE(user.cg.empty());
    EXPECT_EQ(user.LangCode, "ru");
    EXPECT_EQ(user.PlatformText, "win64R");
}

} // namespace
} // namespace qv
