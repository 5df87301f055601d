// The road of a sign-in against the local service, step by step as qv takes
// it: the service starts, both demo users sign in, the sign-in request brings
// the user's record and the main interface with its content archive, the two
// friends see each other come and go, a dialog package arrives (and is not
// sent again to a client that holds it), and pushes ordered through the start
// script's control command arrive. A failure names the step a user would be
// stuck at.
#include "local_service_suite.h"
#include "support/qt_scratch_dir.h"

#include "app/http_get.h"
#include "core/funcs_text.h"
#include "core/packing.h"
#include "scripthost/interfaces/interface_package.h"
#include "service/request/reply_headers.h"
#include "service/request/request_text.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qv;
using namespace qv::test;

namespace {

// Matches the domain that LocalService::settings() reports, and is used to build the friends'
// addresses.
const std::string Domain = "qv.localhost";

class LocalServiceRoad : public LocalServiceSuite {
protected:
    // With the default "*" the reply offers the content archive. Passing the hash the client
    // computes for held content suppresses the offer (see the end of
    // SignInBringsTheUserRecordAndTheMainInterface). A missing reply becomes "(no reply)", which
    // fails to parse and so fails the test's assertions.
    static std::string signInRequest(DemoUser& user, const std::string& contentHash = "*")
    {
        return user
            .request("mwnd/qv", "get", {"device", std::string(AppPlatform), std::string(AppVersion)}, contentHash)
            .value_or("(no reply)");
    }
};

// The sign-in reply: header lines, then the main interface's package.
struct SignInReply {
    ReplyHeaders headers;
    ParsedPackage package;
    ContentDescriptor content;
};

// Headers and the package are both read from the same body; the content descriptor is filled by
// ParsePackageText as a side result.
SignInReply readSignInReply(std::string body)
{
    SignInReply reply;
    reply.headers = parseReplyHeaders(body);
    reply.package = ParsePackageText(body, reply.content);
    return reply;
}

} // namespace

TEST_F(LocalServiceRoad, TheStartScriptPrintsTwoDemoAccountsAndKeepsThem)
{
    // Requires exactly two accounts, so a third account or a rename of alice or bob fails here
    // first.
    const auto accounts = service->accounts();
    ASSERT_EQ(accounts.size(), 2u) << stuckAt("reading the demo accounts");
    EXPECT_TRUE(accounts.count("alice") && accounts.count("bob"));
    // A second start against the running service must succeed, report that it already runs, and
    // print alice's account with her password again.
    const CommandResult again = service->run({"start"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(again.output.find("already runs"), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("alice " + accounts.at("alice")), std::string::npos)
        << stuckAt("reading the printed demo accounts") << again.output;
    // The env command must print the domain and the CA file's variable for clients to use.
    const CommandResult env = service->run({"env"});
    EXPECT_NE(env.output.find("QV_SERVICE_DOMAIN=" + Domain), std::string::npos) << env.output;
    EXPECT_NE(env.output.find("QV_CA_FILE="), std::string::npos) << env.output;
}

TEST_F(LocalServiceRoad, AStartOnAPortThatIsTakenOrNoPortFailsAndSaysWhy)
{
    // The running service holds its port: a second service asked for it must not claim to run.
    const std::string taken = service->settings().port;
    struct Case {
        std::vector<std::string> options;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {{"--port", taken}, "port " + taken + " on 127.0.0.1 is already in use by another program"},
             {{"--http-port", taken}, "port " + taken + " on 127.0.0.1 is already in use by another program"},
             {{"--port", "4x"}, "is not a port number"},
             {{"--port"}, "--port needs a number"}}) {
        // Each case gets a fresh folder and ports. Its destructor calls stop() at the end of each
        // loop pass.
        LocalService other;
        std::vector<std::string> arguments{"start"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CommandResult result = other.run(arguments);
        EXPECT_NE(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
        // Exit code 3 from status means no service runs in this folder, so a failed start must
        // leave nothing behind.
        EXPECT_EQ(other.run({"status"}).exitCode, 3) << "a failed start left a service running";
    }
}

TEST_F(LocalServiceRoad, SignInBringsTheUserRecordAndTheMainInterface)
{
    auto alice = signedIn("alice");
    ASSERT_TRUE(alice);

    const SignInReply reply = readSignInReply(signInRequest(*alice));
    ASSERT_TRUE(reply.package.found) << stuckAt("receiving the main interface after signing in") << service->log();
    // value_or picks values that fail the check when a header is missing. For the role, Devel
    // stands in for an absent header, so User must come from the reply.
    EXPECT_EQ(reply.headers.id.value_or(0), 101);
    EXPECT_EQ(reply.headers.nm.value_or(""), "alice");
    EXPECT_EQ(reply.headers.ni.value_or(""), "Alice");
    EXPECT_EQ(reply.headers.lr.value_or(HeaderRole::Devel), HeaderRole::User);
    EXPECT_TRUE(reply.headers.ru.has_value());

    TTextManager texts;
    ASSERT_EQ(UnpackFiles(reply.package.bundle, texts), "") << stuckAt("unpacking the main interface");
    EXPECT_TRUE(texts.Exists("main.pas"));
    EXPECT_TRUE(texts.Exists("lng"));
    EXPECT_EQ(reply.package.reply, "");

    // The descriptor must carry url, size, count, stamp and hash before anything is downloaded.
    ASSERT_TRUE(reply.content.complete()) << stuckAt("downloading the main interface's sounds and images");
    EXPECT_EQ(reply.content.url.rfind("http://127.0.0.1:", 0), 0u) << reply.content.url;
    // What the client will send back once it holds this content.
    const std::string held = LowerCase(MD5Hex(std::to_string(reply.content.size) + "/"
                                              + std::to_string(reply.content.count) + "/" + reply.content.stamp));
    EXPECT_EQ(reply.content.hash, held);

    // The archive, fetched and unpacked as the download window does.
    qv::test::QtScratchDir scratch;
    const std::string archive = scratch.path().toStdString() + "/content.zip";
    PartFileSink sink(archive);
    // Never set, so the download runs until it ends.
    std::atomic<bool> stop{false};
    HttpGetOptions options;
    options.url = reply.content.url;
    options.expectedSize = reply.content.size;
    // A body of any other length than the announced size is not counted as Saved.
    options.requireExpectedSize = true;
    const HttpGetResult fetched = httpGet(options, sink, stop, {});
    ASSERT_EQ(fetched.outcome, HttpGetOutcome::Saved)
        << stuckAt("downloading the main interface's sounds and images") << fetched.detail << service->log();
    const std::string folder = scratch.path().toStdString() + "/mwnd_qv";
    ASSERT_TRUE(UnzipFile(archive, folder)) << stuckAt("unpacking the main interface's sounds and images");
    EXPECT_TRUE(std::filesystem::exists(folder + "/snd/notification.ogg"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/img/logo.png"));

    // A client that holds this content is not sent it again.
    const SignInReply again = readSignInReply(signInRequest(*alice, held));
    EXPECT_TRUE(again.package.found);
    EXPECT_FALSE(again.content.complete()) << "the content was offered again to a client that holds it";
}

TEST_F(LocalServiceRoad, FriendsSeeEachOtherComeAndGo)
{
    auto alice = signedIn("alice");
    ASSERT_TRUE(alice);
    auto bob = signedIn("bob");
    ASSERT_TRUE(bob);
    // waitUntil polls until the friend is seen in any state other than offline, since presence
    // arrives asynchronously after sign-in.
    EXPECT_TRUE(waitUntil([&] { return alice->presenceOf("bob@" + Domain) != TXMPPPresence::psOffline; }))
        << stuckAt("seeing the friend bob online") << service->log();
    EXPECT_TRUE(waitUntil([&] { return bob->presenceOf("alice@" + Domain) != TXMPPPresence::psOffline; }))
        << stuckAt("seeing the friend alice online");
    // The roster entry must exist and carry bob's display name, not only his address.
    const TRoster* friendItem = alice->xmpp().RosterList().Find("bob@" + Domain);
    ASSERT_NE(friendItem, nullptr) << stuckAt("finding bob among alice's friends");
    EXPECT_EQ(friendItem->Name(), "Bob");

    // Only bob leaves; alice stays connected and must see him go offline.
    bob->signOut();
    EXPECT_TRUE(waitUntil([&] { return alice->presenceOf("bob@" + Domain) == TXMPPPresence::psOffline; }))
        << stuckAt("seeing the friend bob go offline");
}

TEST_F(LocalServiceRoad, ADialogPackageIsSentUnlessTheClientHoldsIt)
{
    auto bob = signedIn("bob");
    ASSERT_TRUE(bob);
    std::string body = bob->request("dlgs/demo", "get", {}).value_or("(no reply)");
    ContentDescriptor content;
    const ParsedPackage dialog = ParsePackageText(body, content);
    ASSERT_TRUE(dialog.found) << stuckAt("opening the demo dialog") << body;
    TTextManager texts;
    ASSERT_EQ(UnpackFiles(dialog.bundle, texts), "");
    EXPECT_TRUE(texts.Exists("main.pas"));
    EXPECT_TRUE(texts.Exists("main.ini"));
    EXPECT_EQ(dialog.reply, "ok");

    // The hash a client sends for its cached copy: the bundle without line breaks.
    std::string cachedText;
    for (const std::string& line : dialog.bundle)
        cachedText += line;
    std::string cached = bob->request("dlgs/demo", "get", {}, "*#" + SHA1Hex(cachedText)).value_or("(no reply)");
    ContentDescriptor unused;
    const ParsedPackage fromCache = ParsePackageText(cached, unused);
    // A matching hash withholds the package, yet the reply line "ok" still comes.
    EXPECT_FALSE(fromCache.found) << "the package was sent again to a client that caches it";
    EXPECT_EQ(fromCache.reply, "ok");

    EXPECT_EQ(bob->request("dlgs/nosuchdialog", "get", {}).value_or("(no reply)"), "err\r\n");
    // A path that climbs out of dlgs/ is refused with the same "err" line as an unknown dialog.
    EXPECT_EQ(bob->request("dlgs/../mwnd_qv", "get", {}).value_or("(no reply)"), "err\r\n");
}

TEST_F(LocalServiceRoad, PushesOrderedThroughTheControlCommandArrive)
{
    auto alice = signedIn("alice");
    ASSERT_TRUE(alice);
    const CommandResult pushed =
        service->run({"push", "alice", "online", "bob", "notify", "Welcome to the local service", "runits", "1100"});
    ASSERT_EQ(pushed.exitCode, 0) << stuckAt("sending a push") << pushed.output << service->log();

    const std::optional<std::string> push = alice->nextPush();
    ASSERT_TRUE(push) << stuckAt("receiving a push") << service->log();
    EXPECT_EQ(splitLines(*push),
              (std::vector<std::string>{"presenceonsite=bob", "newnotifications=1", "runits=1100/100"}));

    // The main interface reads the notification the push announced.
    EXPECT_EQ(alice->request("mwnd/qv", "notifications", {}).value_or("(no reply)"), "Welcome to the local service\r\n")
        << stuckAt("reading a notification");
    // A notification is handed out once; the second read finds "none".
    EXPECT_EQ(alice->request("mwnd/qv", "notifications", {}).value_or("(no reply)"), "none\r\n");

    // A push to an unknown user must fail the command rather than be dropped silently.
    const CommandResult nobody = service->run({"push", "nosuchuser", "line", "newnotifications=1"});
    EXPECT_NE(nobody.exitCode, 0) << nobody.output;
    const CommandResult badValue = service->run({"push", "alice", "runits", "lots"});
    EXPECT_NE(badValue.output.find("bad runits"), std::string::npos) << badValue.output;
}

TEST_F(LocalServiceRoad, AWrongPasswordIsRefused)
{
    DemoUser mallory(service->settings(), "alice", "wrong");
    EXPECT_FALSE(mallory.signIn());
    // The sign-in must fail with exactly this error, so a timeout or another error does not pass.
    EXPECT_EQ(mallory.errors(), "4 not-authorized\n") << stuckAt("being told the password is wrong");
}

TEST_F(LocalServiceRoad, AServiceStoppedMidSessionEndsTheSessionAndComesBackWithTheSameAccounts)
{
    auto alice = signedIn("alice");
    ASSERT_TRUE(alice);
    // Stops the suite's shared service. Later tests depend on the start below bringing it back on
    // the same ports.
    const CommandResult stopped = service->stop();
    ASSERT_EQ(stopped.exitCode, 0) << stopped.output;
    // The client must notice on its own that the connection dropped.
    EXPECT_TRUE(waitUntil([&] { return !alice->xmpp().Connected(); }))
        << stuckAt("noticing that the service went away");
    EXPECT_EQ(service->run({"status"}).exitCode, 3) << "the service still runs after stop";

    // The same object restarts on the ports it chose at construction, so settings() still points
    // at the new service.
    ASSERT_EQ(service->start(), "") << stuckAt("starting the local service again");
    auto again = signedIn("alice");
    ASSERT_TRUE(again) << stuckAt("signing in again after the service came back");
    // After the restart the stored accounts still sign in and still get the main interface.
    EXPECT_TRUE(readSignInReply(signInRequest(*again)).package.found);
}
