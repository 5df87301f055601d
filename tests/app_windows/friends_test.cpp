/*
 * Checks the friend rules (who is visible, and which status text and sound fit) and FriendsList,
 * which turns roster events into rows of a FriendsModel and into sounds and speech. user() builds
 * the default viewer: signed in, role 1 and named "me". item() builds a roster entry whose
 * resource defaults to the one these tests treat as this client's. The list fixture connects one
 * list to the model and the recording fakes and sets the default viewer before each test.
 */
#include "app/friend_rules.h"
#include "app/friends_list.h"

#include "fakes/main_form_hosts.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qvtest;

namespace {

FriendViewer user()
{
    FriendViewer v;
    v.signedIn = true;
    v.role = 1;
    v.name = "me";
    v.jabberId = "me@example.org";
    return v;
}

FriendItem item(const char* jid, FriendPresence p, Subscription s, const char* resource = "nuvikspace")
{
    FriendItem i;
    i.jid = jid;
    i.presence = p;
    i.subscription = s;
    i.resource = resource;
    return i;
}

} // namespace

TEST(FriendRules, Visibility)
{
    using P = FriendPresence;
    using S = Subscription;
    // Each viewer differs from user() in one field. The administrator list matches head's " BOSS "
    // name in these cases despite its spaces and capitals. player has qv set, nobody is signed
    // out, and capitals has an upper-case letter in its own address.
    FriendViewer admins = user();
    admins.admins = {"boss", "helper"};
    FriendViewer head = admins;
    head.name = " BOSS ";
    FriendViewer player = admins;
    player.qv = 5;
    FriendViewer nobody = user();
    nobody.signedIn = false;
    FriendViewer capitals = user();
    capitals.jabberId = "Me@example.org"; // an address from an older sign-in, not lower-cased
    FriendItem capped = item("ann", P::Chat, S::Both);
    // A mutual friend who is online but has the cap flag set, which must hide them.
    capped.cap = true;

    struct Case {
        const char* name;
        FriendItem item;
        FriendViewer viewer;
        bool visible;
    };
    // Mutual friends show only while present and on a resource starting with the client's name.
    // Requests show even when offline. The own account online and administrators are hidden except
    // in the cases marked visible.
    const Case cases[] = {
        {"mutual online", item("ann", P::Chat, S::Both), user(), true},
        {"mutual away, wait, play, on site", item("ann", P::Xa, S::Both), user(), true},
        {"mutual on site", item("ann", P::Site, S::Both), user(), true},
        {"mutual offline", item("ann", P::Offline, S::Both), user(), false},
        {"nobody signed in", item("ann", P::Chat, S::Both), nobody, false},
        {"online from another client", item("ann", P::Chat, S::Both, "mobile"), user(), false},
        {"our client with a suffix", item("ann", P::Chat, S::Both, "nuvikspace2"), user(), true},
        {"own account online", item("me", P::Chat, S::Both), user(), false},
        {"own account online, address with capitals", item("me", P::Chat, S::Both), capitals, false},
        {"own account offline, not mutual", item("me", P::Offline, S::To), user(), true},
        {"request only, offline", item("bob", P::Offline, S::To), user(), true},
        {"request from, offline", item("bob", P::Offline, S::From), user(), true},
        {"capped mutual friend", capped, user(), false},
        {"administrator for a plain user", item("helper", P::Chat, S::Both), admins, false},
        {"administrator seen by the head", item("helper", P::Chat, S::Both), head, true},
        {"administrator at a table, qv known", item("helper", P::Dnd, S::Both), player, true},
        {"administrator at a table, qv unknown", item("helper", P::Dnd, S::Both), admins, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FriendVisible(c.item, c.viewer), c.visible) << c.name;
}

TEST(FriendRules, TextsAndSounds)
{
    FakeLang lang;
    // Dnd reads as the wait text, and a subscription that is not mutual replaces the presence in
    // the status text.
    EXPECT_EQ(FriendStatusText(lang, item("a", FriendPresence::Dnd, Subscription::Both)), "_app_userstatus_wait");
    EXPECT_EQ(FriendStatusText(lang, item("a", FriendPresence::Chat, Subscription::From)), "_app_subscribe_from");
    EXPECT_EQ(FriendStatusText(lang, item("a", FriendPresence::Chat, Subscription::None)), "_app_subscribe_noAuthd");
    // PresenceSound maps numbers to files: 0 offline, 3 wait and 5 online, while 6 gives an empty
    // name.
    EXPECT_EQ(PresenceSound(0), "friend_offline.ogg");
    EXPECT_EQ(PresenceSound(3), "friend_wait.ogg");
    EXPECT_EQ(PresenceSound(5), "friend_online.ogg");
    EXPECT_EQ(PresenceSound(6), "");
    // InArray ignores surrounding spaces and case but needs the whole name, so "bos" does not
    // match "boss".
    EXPECT_TRUE(InArray({" Boss "}, "boss"));
    EXPECT_FALSE(InArray({"boss"}, "bos"));
}

namespace {

class FriendsListTest : public ::testing::Test {
protected:
    FakeLang lang;
    FakeSounds sounds;
    FakeSpeech speech;
    FriendsModel model;
    FriendsList list{model, lang, sounds, speech};
    void SetUp() override { list.setViewer(user()); }
};

} // namespace

TEST_F(FriendsListTest, LoadListsVisibleFriendsAndSelectsTheFirst)
{
    FriendItem ann = item("ann", FriendPresence::Chat, Subscription::Both);
    ann.name = "Ann";
    FriendItem bob = item("bob", FriendPresence::Offline, Subscription::Both);
    FriendItem cid = item("cid", FriendPresence::Offline, Subscription::To);
    int selected = 0;
    list.selectFirst = [&] { ++selected; };
    // bob is mutual but offline, so only ann and cid become rows, and selectFirst runs once for
    // the load.
    list.RosterLoaded({&ann, &bob, &cid});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.captionAt(0), QStringLiteral("Ann"));
    EXPECT_EQ(model.statusAt(0), QStringLiteral("_app_userstatus_online"));
    EXPECT_EQ(model.captionAt(1), QStringLiteral("cid")) << "an empty name shows the address";
    EXPECT_EQ(model.statusAt(1), QStringLiteral("_app_subscribe_to"));
    EXPECT_EQ(selected, 1);
    // Rows are not editable.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(sounds.played.empty()) << "a load announces nothing";
}

TEST_F(FriendsListTest, MutualFriendGoingOfflineIsAnnounced)
{
    FriendItem ann = item("ann", FriendPresence::Away, Subscription::Both);
    list.RosterInsert(ann);
    ann.presence = FriendPresence::Offline;
    // Going offline removes the row and is spoken as the address and the status text joined by one
    // space.
    list.RosterChange(ann, RosterChange::Presence);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"friend_offline.ogg"});
    EXPECT_EQ(speech.spoken, std::vector<std::string>{"ann _app_userstatus_offline"});
}

// A friend who comes into the list by themselves is handed on (the window puts
// its cursor there when it has none); a full load and a change in place are not.
TEST_F(FriendsListTest, AFriendWhoComesBackIsHandedOnWithTheRow)
{
    std::vector<int> came;
    list.friendCame = [&](int row) { came.push_back(row); };
    FriendItem ann = item("ann", FriendPresence::Chat, Subscription::Both);
    FriendItem bob = item("bob", FriendPresence::Offline, Subscription::Both);
    list.RosterLoaded({&ann, &bob});
    // bob is loaded offline, and neither the load nor inserting him again while still offline
    // hands on a row.
    list.RosterInsert(bob);
    EXPECT_TRUE(came.empty());
    // Chat brings bob back at row 1, Away changes him in place, Offline removes him and Chat
    // brings him back again, which makes two hand-ons of row 1.
    for (FriendPresence p :
         {FriendPresence::Chat, FriendPresence::Away, FriendPresence::Offline, FriendPresence::Chat}) {
        bob.presence = p;
        list.RosterChange(bob, RosterChange::Presence);
    }
    EXPECT_EQ(came, (std::vector<int>{1, 1}));
    FriendItem cid = item("cid", FriendPresence::Offline, Subscription::To);
    // cid is a request, so he is listed although offline, at row 2.
    list.RosterInsert(cid);
    EXPECT_EQ(came, (std::vector<int>{1, 1, 2})) << "a new request";
}

TEST_F(FriendsListTest, PresenceChangesAndRequestsAreAnnounced)
{
    FriendItem ann = item("ann", FriendPresence::Chat, Subscription::Both);
    list.RosterChange(ann, RosterChange::Presence);
    ann.presence = FriendPresence::Dnd;
    list.RosterChange(ann, RosterChange::Presence);
    FriendItem bob = item("bob", FriendPresence::Offline, Subscription::From);
    list.RosterChange(bob, RosterChange::Subscribe);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"friend_online.ogg", "friend_wait.ogg", "friend_request.ogg"}));
    EXPECT_EQ(speech.spoken, (std::vector<std::string>{"ann _app_userstatus_online", "ann _app_userstatus_wait",
                                                       "bob _app_subscribe_from"}));
    EXPECT_EQ(model.statusAt(model.find("ann")), QStringLiteral("_app_userstatus_wait"));
}

TEST_F(FriendsListTest, CapHidesAFriendFromPlainUsersOnly)
{
    FriendItem ann = item("ann", FriendPresence::Chat, Subscription::Both);
    list.RosterInsert(ann);
    // A status of "@" with no presence change makes the list set cap and turn presence to Offline
    // on the item passed in. The row goes away and is announced as offline.
    ann.status = "@";
    list.RosterChange(ann, RosterChange::None);
    EXPECT_TRUE(ann.cap);
    EXPECT_EQ(ann.presence, FriendPresence::Offline);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(speech.spoken, std::vector<std::string>{"ann _app_userstatus_offline"});

    FriendViewer admin = user();
    admin.name = "boss";
    admin.admins = {"boss"};
    // For an administrator viewer, the same mark leaves cap unset, and the friend stays listed at
    // row 0.
    list.setViewer(admin);
    FriendItem bob = item("bob", FriendPresence::Chat, Subscription::Both);
    bob.status = "@";
    list.RosterChange(bob, RosterChange::Presence);
    EXPECT_FALSE(bob.cap);
    EXPECT_EQ(model.find("bob"), 0);
}

TEST_F(FriendsListTest, NamesGoThroughTheDisplayRuleAndDeleteRemoves)
{
    // displayName shapes each caption, here wrapping the name in angle brackets, and entryChanged
    // reports the row of the inserted entry.
    list.displayName = [](const std::string& s) { return "<" + s + ">"; };
    std::vector<int> changed;
    list.entryChanged = [&](int row) { changed.push_back(row); };
    FriendItem ann = item("ann", FriendPresence::Offline, Subscription::To);
    ann.name = "Аня";
    list.RosterInsert(ann);
    EXPECT_EQ(model.captionAt(0).toStdString(), "<Аня>");
    EXPECT_EQ(changed, std::vector<int>{0});
    list.RosterDelete(ann);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FriendsListTest, NothingIsAnnouncedWithoutARole)
{
    FriendViewer v = user();
    // With role 0 the friend is still listed, but nothing is spoken.
    v.role = 0;
    list.setViewer(v);
    FriendItem ann = item("ann", FriendPresence::Chat, Subscription::Both);
    list.RosterChange(ann, RosterChange::Presence);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(speech.spoken.empty());
}
