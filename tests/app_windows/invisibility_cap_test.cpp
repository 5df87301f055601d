/*
 * Tests InvisibilityCap against a fake user, language, sounds and speech, with each port replaced
 * by a lambda that records what the cap asks of its host. SetUp routes the user's
 * OnInvisibleChanging hook into UserInvisibleChanging, so every SetInvisible call in a test passes
 * through the cap, which can hold the flag back through the allow out-parameter. A test answers a
 * queued box by calling its stored result callback with a button index, then checks the recorded
 * counters and vectors. The last test feeds CapWearResult the service's answers directly, one case
 * per trace.
 */
#include "app/invisibility_cap.h"
#include "core/userinfo.h"

#include "fakes/main_form_hosts.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qvtest;

namespace {

class CapTest : public ::testing::Test {
protected:
    // A queued message as the cap sent it; keeping the result callback lets a test press a button
    // later by calling it with the button's index.
    struct Box {
        std::string text;
        std::vector<std::string> buttons;
        MessageResult result;
        TMessageType type;
    };

    void SetUp() override
    {
        // The fake language fills %s with "key:argument", so a price of 100 reaches these boxes as
        // "_app_runits_of:100".
        lang.texts["_app_cap_invisible_info"] = "The cap costs %s. Buy?";
        lang.texts["_app_error_not_enough_runits"] = "You need %s.";
        InvisibilityCapPorts ports;
        // Each port appends to or counts into a fixture member, so the tests can see what was
        // asked of the host and in what order.
        ports.queueMessage = [this](const std::string& text, std::vector<std::string> buttons, MessageResult result,
                                    TMessageType type) {
            boxes.push_back({text, std::move(buttons), std::move(result), type});
        };
        ports.requestCap = [this] { ++capRequests; };
        ports.resendPresence = [this] { ++presences; };
        ports.updateTitle = [this] { ++titles; };
        ports.storeState = [this](bool on) { stored.push_back(on); };
        ports.followAtTables = [this](bool on) { tables.push_back(on); };
        // The ports are moved into the cap; their lambdas capture this, so they write into this
        // fixture's members.
        cap = std::make_unique<InvisibilityCap>(user, lang, sounds, speech, std::move(ports));
        // Installed only after cap exists because the lambda dereferences cap; without the hook
        // SetInvisible would change the flag without asking the cap.
        user.OnInvisibleChanging = [this](TUserInfo&, bool& allow) { cap->UserInvisibleChanging(allow); };
    }

    void setUser(int role, int runits)
    {
        // Role is stored as one byte, so the ROLE_ values are narrowed here.
        user.Role = static_cast<std::uint8_t>(role);
        user.UpdateRunits(runits, false);
    }

    TUserInfo user{"en"};
    FakeLang lang;
    FakeSounds sounds;
    FakeSpeech speech;
    std::unique_ptr<InvisibilityCap> cap;
    std::vector<Box> boxes;
    std::vector<bool> stored;
    std::vector<bool> tables; // what the open tables were asked to follow
    // How many times each port without arguments was called.
    int capRequests = 0, presences = 0, titles = 0;
};

} // namespace

TEST_F(CapTest, APlainUserIsAskedFirstAndNoLeavesTheCapOff)
{
    // With 500 runits the user can afford the 100 the box names; the test checks only that the
    // question comes first and that No does nothing.
    setUser(ROLE_USER, 500);
    user.SetInvisible(true);
    // The cap vetoes the change while the question is open.
    EXPECT_FALSE(user.Invisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The cap costs _app_runits_of:100. Buy?");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"_app_yes", "_app_no"}));
    EXPECT_EQ(boxes[0].type, mtQuestion);
    // Index 1 is the second button, "_app_no".
    boxes[0].result(1);
    EXPECT_FALSE(user.Invisible());
    EXPECT_EQ(presences, 0);
    EXPECT_EQ(capRequests, 0);
    EXPECT_TRUE(tables.empty());
}

TEST_F(CapTest, YesPutsTheCapOnAndResendsThePresence)
{
    setUser(ROLE_USER, 500);
    user.SetInvisible(true);
    // Index 0 is the first button, "_app_yes"; at() fails the test cleanly if no box was queued.
    boxes.at(0).result(0);
    EXPECT_TRUE(user.Invisible());
    EXPECT_EQ(sounds.played, std::vector<std::string>{"cap_on.ogg"});
    EXPECT_EQ(speech.spoken, std::vector<std::string>{"_app_you _app_cap_invisible_on…"});
    EXPECT_EQ(capRequests, 1);
    EXPECT_EQ(tables, std::vector<bool>{true}) << "the open tables follow the cap";
    EXPECT_EQ(presences, 1);
    EXPECT_TRUE(stored.empty()) << "a plain user's cap is the service's to keep";
}

TEST_F(CapTest, TooFewRunitsAreToldBeforeTheUserIsMarkedInvisible)
{
    // 99 runits is one short of the 100 price, so Yes leads to a second, error box rather than the
    // cap.
    setUser(ROLE_USER, 99);
    user.SetInvisible(true);
    boxes.at(0).result(0);
    EXPECT_FALSE(user.Invisible());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "You need _app_runits_of:100.");
    EXPECT_EQ(boxes[1].type, mtError);
    EXPECT_EQ(presences, 0);
    EXPECT_EQ(capRequests, 0);
}

// Zero runits shows that taking the cap off is not checked against the price.
TEST_F(CapTest, TakingTheCapOffIsAlwaysAllowed)
{
    setUser(ROLE_USER, 0);
    // Puts the cap on without going through the hook, so no question is asked; the single presence
    // counted below comes from taking it off.
    user.SetInvisibleSilent(true);
    user.SetInvisible(false);
    EXPECT_FALSE(user.Invisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(presences, 1);
}

// With 0 runits and no box, a moderator's cap is neither priced nor asked about.
TEST_F(CapTest, AModeratorWearsItAtOnceAndKeepsTheState)
{
    setUser(ROLE_MODER, 0);
    user.SetInvisible(true);
    EXPECT_TRUE(user.Invisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(capRequests, 1);
    EXPECT_EQ(presences, 1);
    user.SetInvisible(false);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"cap_on.ogg", "cap_off.ogg"}));
    // Unlike the plain user, each change of a moderator's cap is passed to storeState, on then
    // off.
    EXPECT_EQ(stored, (std::vector<bool>{true, false}));
    EXPECT_EQ(presences, 2);
}

// The service's answer to "invcapwear" decides: anything but "ok" (after
// trimming) and a failed request take the cap off again, with its sound.
TEST_F(CapTest, TheCapComesOffUnlessTheServiceSaysOk)
{
    struct Case {
        const char* name;
        TReqStatus status;
        std::string reply;
        bool stillOn;
    };
    // "sent only" has no answer yet and keeps the cap; "OK" is refused because the match is
    // case-sensitive, while " ok\r\n" is accepted after trimming.
    const Case cases[] = {
        {"ok", TReqStatus::rsReply, "ok", true},          {"ok with blanks", TReqStatus::rsReply, " ok\r\n", true},
        {"sent only", TReqStatus::rsSend, "", true},      {"refused", TReqStatus::rsReply, "no runits", false},
        {"other case", TReqStatus::rsReply, "OK", false}, {"failed", TReqStatus::rsFail, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A moderator with runits puts the cap on at once, with no box to answer, so each case
        // starts from the cap worn.
        setUser(ROLE_MODER, 500);
        user.SetInvisible(true);
        ASSERT_TRUE(user.Invisible());
        // Cleared so only a sound played by CapWearResult is compared.
        sounds.played.clear();
        cap->CapWearResult(c.status, c.reply);
        EXPECT_EQ(user.Invisible(), c.stillOn);
        EXPECT_EQ(sounds.played, c.stillOn ? std::vector<std::string>{} : std::vector<std::string>{"cap_off.ogg"});
        // Returns to the cap being off before the next case; the cap_off sound this plays is
        // cleared in the next round.
        user.SetInvisible(false);
    }
    // Without the cap on, a refusal changes nothing.
    sounds.played.clear();
    // The cap is already off here, so a failed request has nothing to take off and plays no sound.
    cap->CapWearResult(TReqStatus::rsFail, "");
    EXPECT_FALSE(user.Invisible());
    EXPECT_TRUE(sounds.played.empty());
}
