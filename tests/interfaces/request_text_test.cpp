/*
 * Tests the plain text helpers: the hash line sent with get, composing and enveloping a request,
 * unwrapping a push, and parsing the $key$=value header lines of a reply, which are then applied
 * to the updater and the user record. parseReplyHeaders edits the body in place: it removes each
 * consumed header line, joins what remains with CRLF and drops a trailing line break. It returns
 * optional fields, and a field left empty changes nothing when applied.
 */
#include "service/request/reply_headers.h"
#include "service/request/request_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RequestText, HashLineTable)
{
    // A stored hash is trimmed, and a missing or blank one becomes '*'. An extra of '*' or an
    // empty extra adds nothing; any other extra is appended after '#'.
    struct Case {
        std::optional<std::string_view> file;
        std::string_view extra;
        std::string_view line;
    } cases[] = {
        {std::nullopt, "*", "*"},
        {std::nullopt, "", "*"},
        {std::nullopt, "ABC", "*#ABC"},
        {"  \r\n", "ABC", "*#ABC"},
        {"0123abcd\r\n", "ABC", "0123abcd#ABC"},
        {"0123abcd", "*", "0123abcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashLine(c.file, c.extra), c.line) << c.extra;
}

TEST(RequestText, SignInTextByteForByte)
{
    // Module, the client's version line, action, hash line and parameters are joined with CR;
    // buildEnvelope puts the language and the service in front the same way.
    const auto text = composeRequestText("mwnd/qv", "get", "*", {"DEV-ID", "win64", "0.0.0.168"});
    EXPECT_EQ(text, "mwnd/qv\r0.0.0.168.win64R\rget\r*\rDEV-ID\rwin64\r0.0.0.168");
    EXPECT_EQ(buildEnvelope("en", "interf", text),
              "en\rinterf\rmwnd/qv\r0.0.0.168.win64R\rget\r*\rDEV-ID\rwin64\r0.0.0.168");
}

TEST(RequestText, ActionCaseLineBreaksAndEmptyParameters)
{
    // Only the exact action "get" carries a hash line.
    EXPECT_EQ(composeRequestText("dlgs/x", "GET", "*", {}), "dlgs/x\r0.0.0.168.win64R\rGET\r");
    // An LF inside a parameter reaches the service as CR; an empty one is an empty line.
    const auto text = composeRequestText("m", "say", std::nullopt, {"a\nb", "", "c"});
    EXPECT_EQ(buildEnvelope("en", "interf", text), "en\rinterf\rm\r0.0.0.168.win64R\rsay\ra\rb\r\rc");
    // Without parameters the envelope ends with the action line, not an empty one.
    EXPECT_EQ(buildEnvelope("en", "interf", composeRequestText("m", "ping", std::nullopt, {})),
              "en\rinterf\rm\r0.0.0.168.win64R\rping");
}

TEST(RequestText, PushUnwrapped)
{
    // Blanks and CR/LF around the text are trimmed after the markers are expanded, so a push made
    // only of markers unwraps to empty.
    EXPECT_EQ(unwrapPush(" one[%u13%]two\r\n"), "one\rtwo");
    EXPECT_EQ(unwrapPush("[%u13%][%u13%]"), "");
}

TEST(ReplyHeaders, ConsumesKnownLinesAndTrimsValues)
{
    std::string body = "$id$=17\r\n$NM$=  Anna  \r\nhello\r\n$nm$=second";
    // Keys match regardless of case and values are trimmed; only the first line of each key is
    // consumed.
    const auto h = parseReplyHeaders(body);
    EXPECT_EQ(h.id, 17);
    EXPECT_EQ(h.nm, "Anna");
    // A second line of the same key stays in the body.
    EXPECT_EQ(body, "hello\r\n$nm$=second");
}

TEST(ReplyHeaders, HeaderLinesAnywhereAndTheBodyKeptInOrder)
{
    // Headers are taken from anywhere in the reply; only a name of exactly a key
    // counts, and every other line, empty ones included, stays in its place.
    std::string body = "first\n$ID$=5\r\n\r\n $nm$=x\r$id$x=7\n$zz$=1\nmiddle\r\n$cn$= 2 \r\n\rlast\n";
    // $ID$ counts, but a line with a leading blank, the name $id$x and the unknown $zz$ do not, so
    // those three lines stay in the body.
    const auto h = parseReplyHeaders(body);
    EXPECT_EQ(h.id, 5);
    EXPECT_EQ(h.cn, 2);
    EXPECT_FALSE(h.nm);
    EXPECT_EQ(body, "first\r\n\r\n $nm$=x\r\n$id$x=7\r\n$zz$=1\r\nmiddle\r\n\r\nlast");
}

TEST(ReplyHeaders, EveryKeyIsTakenFromTheBody)
{
    // All thirty-five listed keys are consumed, leaving only the body, and string fields such as
    // ct and ve keep the value as given.
    std::string body;
    for (const char* key :
         {"ve", "uu", "ns", "us", "cg", "in", "cn", "qv", "wl", "nf", "np", "nc", "gf", "fr", "st", "ou", "ru", "sx",
          "id", "au", "ad", "lr", "nm", "ml", "bd", "ni", "fi", "li", "aa", "su", "tt", "dv", "na", "ip", "ct"})
        body += std::string("$") + key + "$=1\r\n";
    body += "body";
    const auto h = parseReplyHeaders(body);
    EXPECT_EQ(body, "body");
    EXPECT_EQ(h.ct, "1");
    EXPECT_EQ(h.ve, "1");
}

TEST(ReplyHeaders, RolesFromLevel)
{
    // The pairs pin the boundaries: 9 is User, 10 Moder, 29 Admin, 30 and 300 Devel, while 256
    // maps to User.
    const std::pair<int, HeaderRole> cases[] = {{9, HeaderRole::User},    {10, HeaderRole::Moder},
                                                {29, HeaderRole::Admin},  {30, HeaderRole::Devel},
                                                {300, HeaderRole::Devel}, {256, HeaderRole::User}};
    for (const auto& [level, role] : cases)
        EXPECT_EQ(roleFromLevel(level), role) << level;
}

TEST(ReplyHeaders, ValuesOfEachKind)
{
    // A pair is two numbers split by '/'; cg splits on '|' and au on ','. ns is true for yes, su=5
    // reads as true, while aa accepts only 1.
    std::string body = "$in$=2/1\r\n$cg$=a|b\r\n$au$=x,y\r\n$ns$=yes\r\n$us$=1000\r\n$aa$=2\r\n"
                       "$su$=5\r\n$wl$=w\r\n$nf$=3\r\nbody";
    const auto h = parseReplyHeaders(body);
    EXPECT_EQ(h.in, (std::pair<std::int32_t, std::int32_t>{2, 1}));
    EXPECT_EQ(h.cg, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(h.au, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(h.ns, true);
    EXPECT_EQ(h.us, 1000);
    EXPECT_EQ(h.aa, false); // only 1 is true
    EXPECT_EQ(h.su, true);
    EXPECT_EQ(body, "body");
}

TEST(ReplyHeaders, MalformedValuesAreSkipped)
{
    std::string body = "$id$=x17\r\n$in$=5\r\n$ru$=99999999999\r\n$sx$=1\r\ntext";
    // A value that fails to parse leaves its field empty, whether it is not a number, a lone
    // number for a pair or past 32 bits; its line is still removed and later keys still apply.
    const auto h = parseReplyHeaders(body);
    EXPECT_FALSE(h.id);
    EXPECT_FALSE(h.in); // a single number changes nothing
    EXPECT_FALSE(h.ru);
    EXPECT_EQ(h.sx, 1); // later keys still apply
    EXPECT_EQ(body, "text");
}

TEST(ReplyHeaders, UpdateAnnouncementSurvivesAReplyWithoutIt)
{
    TUpdater updater;
    std::string first = "$ve$=1.2\r\n$uu$=https://h/setup.exe\r\n$us$=500\r\n$ns$=yes";
    // The announcement changes only when a reply carries updater keys: a reply without them leaves
    // Exists set, and $us$=0 on its own clears it.
    ApplyUpdaterHeaders(parseReplyHeaders(first), updater);
    EXPECT_TRUE(updater.Exists);
    EXPECT_TRUE(updater.Silent);
    std::string second = "$id$=3\r\nbody";
    ApplyUpdaterHeaders(parseReplyHeaders(second), updater);
    EXPECT_TRUE(updater.Exists);
    std::string third = "$us$=0";
    ApplyUpdaterHeaders(parseReplyHeaders(third), updater);
    EXPECT_FALSE(updater.Exists);
}

TEST(ReplyHeaders, AppliedToTheUserRecord)
{
    TUserInfo user("en");
    TUpdater updater;
    TStringArray admins{"old"};
    std::int32_t unread = -1;
    std::vector<bool> runitsAnnounced;
    user.OnRunitsChange = [&](TUserInfo&, std::int32_t, std::int32_t, bool announce) {
        runitsAnnounced.push_back(announce);
    };
    std::string body = "$id$=17\r\n$nm$= Anna \r\n$lr$=300\r\n$sx$=1\r\n$in$=2/1\r\n$au$=a,b\r\n"
                       "$cn$=4\r\n$ru$=250\r\n$aa$=1\r\nbody";
    // The last argument receives cn as the unread count. lr=300 gives ROLE_DEVEL, sx=1 female,
    // in=2/1 invisibility, and au replaces the old admin list.
    ApplyReplyHeaders(parseReplyHeaders(body), user, updater, admins, [&](std::int32_t n) { unread = n; });
    EXPECT_EQ(user.ID, 17u);
    EXPECT_EQ(user.name, "Anna");
    EXPECT_EQ(user.Role, ROLE_DEVEL);
    EXPECT_EQ(user.Gender, g_female);
    EXPECT_TRUE(user.Invisible());
    EXPECT_EQ(user.Runits(), 250);
    EXPECT_EQ(runitsAnnounced, std::vector<bool>{false}) << "a header's runits update the status bar only";
    EXPECT_TRUE(user.aa);
    EXPECT_EQ(admins, (TStringArray{"a", "b"}));
    EXPECT_EQ(unread, 4);
    EXPECT_FALSE(updater.Exists);

    std::string hostile = "$sx$=99\r\n$in$=0/5";
    // An unknown gender value is ignored, and in=0/5 clears invisibility.
    ApplyReplyHeaders(parseReplyHeaders(hostile), user, updater, admins, {});
    EXPECT_EQ(user.Gender, g_female); // an unknown gender is dropped
    EXPECT_FALSE(user.Invisible());

    // Names lose the marks that would show them in another order than they are spoken.
    std::string names = "$ni$=\u202Eevil\r\n$fi$=An\u2066na\r\n$li$=K\u200F";
    // Each of the three names loses its direction mark wherever it stands: before, inside or after
    // the text.
    ApplyReplyHeaders(parseReplyHeaders(names), user, updater, admins, {});
    EXPECT_EQ(user.NickName, "evil");
    EXPECT_EQ(user.FirstName, "Anna");
    EXPECT_EQ(user.LastName, "K");

    // The 16-bit field is signed: -1 is what hides administrators.
    for (const auto& [line, value] : {std::pair{"$qv$=-1", -1}, {"$qv$=7", 7}, {"$qv$=65535", -1}}) {
        std::string text = line;
        ApplyReplyHeaders(parseReplyHeaders(text), user, updater, admins, {});
        EXPECT_EQ(user.qv, value) << line;
    }
}

} // namespace
} // namespace qv
