// The friends list through the main interface: a script reads and changes the
// selected friend, and the service's pushes about friends keep the roster, the
// list and the wire in step while the user hears each change.
#include "script_world.h"

#include "audio/audio_manager.h"
#include "core/glob.h"

#include "scripthost/interfaces/main_interf.h"
#include <cstdlib>

namespace qv {
namespace {

// Drives the friends list through a TMainInterf that runs FriendsScript. Its procedures read the
// selected friend from FakeServices, rename it, change its presence, keep it in a global and write
// an invalid presence. The first test checks that these writes land on the roster item itself, and
// that a kept item becomes a freed-object error once it is deleted. The second test feeds server
// pushes to DoServerMessage and compares the subscriptions sent, the list changes, the spoken text
// and the sound played against a table.
constexpr const char* FriendsScript = R"(var kept: TRoster;
procedure Describe;
var f: TRoster;
begin
  f := self.friendSelected;
  if f = nil then begin Speech.Text('none'); exit; end;
  Speech.Text(f.Name + ' ' + f.JID + ' ' + IntToStr(Ord(f.Presence)));
  if f.isAdmin then Speech.Text('admin');
  f.Name := 'Robert';
  f.Presence := psAway;
  kept := f;
end;
procedure UseKept; begin Speech.Text(kept.Name); end;
procedure BadPresence; begin self.friendSelected.Presence := 9; end;
begin end.)";

struct Friends : test::ScriptWorld {
    TMainInterf* mainInterf = nullptr;

    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Drops the base world's interfaces so the main interface built here is the only one in
        // the list.
        list.clear();
        auto owned = std::make_unique<TMainInterf>(context, &window, &panel, nullptr);
        mainInterf = owned.get();
        main = &list.add("mwnd_qv", std::move(owned));
        runMain(FriendsScript);
        // The friends' sounds come with the application, not built in.
        const char* root = std::getenv("QV_SOURCE_DIR");
        // Sounds load from QV_SOURCE_DIR's resources, or from the working directory when the
        // variable is unset.
        Dirs.Sounds = std::string(root ? root : ".") + "/resources/sounds";
        // Bob starts at psChat; the spoken 'Bob bob 2' shows that the script reads Ord(psChat) as
        // 2 and reads the JID as the bare node.
        services.roster.AddOrUpdate("", "Bob", "bob@service.test", "both").setPresenceOnly(TXMPPPresence::psChat);
    }
    void TearDown() override
    {
        ServerList_au.clear();
        ScriptWorld::TearDown();
    }
    bool playing(const char* sound) { return main->audioManager()->GetSound(sound)->IsPlaying(); }
};

TEST_F(Friends, TheSelectedFriendIsARealRosterItem)
{
    // The padding and upper case still match bob, which the spoken 'admin' bears out.
    ServerList_au = {" BOB "};
    // Nothing is selected yet, so Describe speaks 'none' and exits before it changes anything.
    ASSERT_TRUE(script().callProcedure("Describe", {}));
    services.selected = "bob";
    ASSERT_TRUE(script().callProcedure("Describe", {}));
    const TRoster* bob = services.roster.Find("bob");
    EXPECT_EQ(bob->Name(), "Robert");
    EXPECT_EQ(bob->Presence(), TXMPPPresence::psAway);
    ASSERT_TRUE(script().callProcedure("UseKept", {}));
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"none", "Bob bob 2", "admin", "Robert"}));
    EXPECT_TRUE(errors().empty()) << errors()[0];

    // Out of range, then gone from the roster: errors, never a stale item.
    script().callProcedure("BadPresence", {});
    // After the refused presence write, deleting bob frees the item UseKept still holds, so its
    // call reports a freed object instead of using a stale item.
    services.roster.Delete("bob");
    script().callProcedure("UseKept", {});
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[0], "TRoster.PRESENCE: Main Unit | Invalid presence: 9");
    EXPECT_NE(errors()[1].find("Object was freed: TRoster"), std::string::npos) << errors()[1];
}

TEST_F(Friends, PushesKeepTheRosterTheListAndTheWireInStep)
{
    struct Case {
        const char* push;
        std::vector<std::string> subscriptions, listChanges, spoken;
        const char* sound; // "" for none
    };
    // The prefix of the part after '@' picks the outcome. With '#', the subscription is 2 and the
    // request sound plays. With '$', it is 3 and the online sound plays. With no prefix, the
    // service gets a 'subscribe' instead of 'subscribed' and the subscription is 1. The last
    // number of each list change is the item's Subscription.
    const std::vector<Case> cases = {
        {"addfriend=Carol@#carol",
         {"subscribed carol"},
         {"subscribe carol Carol 2"},
         {"Carol <_app_subscribe_from>"},
         "friend_request.ogg"},
        {"addfriend=Dan@$dan",
         {"subscribed dan"},
         {"subscribe dan Dan 3"},
         {"Dan <_app_subscribe_accepted>"},
         "friend_online.ogg"},
        {"addfriend=Eve@eve",
         {"subscribe eve"},
         {"subscribe eve Eve 1"},
         {"Eve <_app_subscribe_to>"},
         "friend_request.ogg"},
        // An administrator is answered in silence.
        {"addfriend=Staff@#admin", {"subscribed admin"}, {"subscribe admin Staff 2"}, {}, ""},
        {"remfriend=bob", {}, {"delete bob"}, {"Bob <_app_subscribe_remove>"}, "friend_offline.ogg"},
        {"updnickfriend=Bobby#bob", {}, {"presence bob Bobby 3"}, {}, ""},
        // Two lines: both, in order.
        {"remfriend=bob\nupdnickfriend=B#bob",
         {},
         {"delete bob", "presence bob B 3"},
         {"Bob <_app_subscribe_remove>"},
         "friend_offline.ogg"},
        // Malformed or unknown: nothing at all.
        {"addfriend=no-at-sign", {}, {}, {}, ""},
        {"updnickfriend=no-hash", {}, {}, {}, ""},
        {"remfriend=nobody", {}, {}, {}, ""},
        {"remfriend=", {}, {}, {}, ""},
    };
    // Only 'admin' is an administrator here, which is why the Staff case speaks nothing and plays
    // no sound.
    ServerList_au = {"admin"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push);
        // Each case starts from the same state: only Bob in the roster, empty records and no sound
        // playing, so one push's effects cannot leak into the next.
        services.roster.Clear();
        services.roster.AddOrUpdate("", "Bob", "bob@service.test", "both");
        services.subscriptions.clear();
        services.listChanges.clear();
        host.speech.spoken.clear();
        main->audioManager()->Clear();
        mainInterf->DoServerMessage("service", c.push);
        EXPECT_EQ(services.subscriptions, c.subscriptions);
        EXPECT_EQ(services.listChanges, c.listChanges);
        EXPECT_EQ(host.speech.spoken, c.spoken);
        // An empty sound name skips the check; it does not assert that nothing plays.
        if (*c.sound) {
            EXPECT_TRUE(playing(c.sound));
        }
    }
    // Without a connection nothing changes.
    services.connectedRoster = false;
    services.listChanges.clear();
    // With findFriend returning null, this push creates no item and reports no change.
    mainInterf->DoServerMessage("service", "addfriend=Zed@zed");
    EXPECT_TRUE(services.listChanges.empty());
}

} // namespace
} // namespace qv
