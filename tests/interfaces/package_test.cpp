/*
 * Unit tests for the layer beneath the interfaces: naming in the text manager, language-file
 * strings, splitting a server reply into bundle, content descriptor and leftover reply, unpacking
 * a bundle into named texts, the per-user cache file and its keys, and the state transition table.
 * The tests call free functions and TTextManager directly, without the pumped world the other
 * suites use. The cache tests write into a scratch folder through the fake pack and unpack pair.
 */
#include "core/packing.h"
#include "support/qt_scratch_dir.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/interface_package.h"
#include "scripthost/interfaces/interface_states.h"
#include "scripthost/interfaces/text_manager.h"
#include "fakes/request_fakes.h"

#include <gtest/gtest.h>


#include <fstream>

namespace qv {
namespace {

TEST(TextManager, NamesAreTrimmedAndLowerCased)
{
    // Get and Exists both trim and lower-case the name, so " MAIN.PAS " and "Main.Pas" reach the
    // same list, and text() ends each line with CRLF.
    TTextManager texts;
    texts.Get(" MAIN.PAS ").push_back("begin");
    EXPECT_TRUE(texts.Exists("main.pas"));
    EXPECT_EQ(&texts.Get("main.pas"), &texts.Get("Main.Pas"));
    EXPECT_EQ(texts.text("main.pas"), "begin\r\n");
    EXPECT_FALSE(texts.Exists("lng"));
}

TEST(TextManager, LngStringsAndComments)
{
    // Only two of the six lines yield strings: a comment-only line, an empty name, an empty value
    // and a line without '=' are dropped, and a value keeps everything after the first '='.
    TextLines lng{"Greeting = Hello there   // a comment", "// only a comment", "=value", "empty=",
                  "no equals here", "Two=a=b"};
    const auto strings = ReadLngStrings(lng);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].name, "greeting");
    EXPECT_EQ(strings[0].value, "Hello there");
    EXPECT_EQ(strings[1].name, "two");
    EXPECT_EQ(strings[1].value, "a=b");
    EXPECT_EQ(lng[0], "Greeting = Hello there"); // the file itself loses the comment
}

TEST(Package, MarkersBundleDescriptorAndReply)
{
    ContentDescriptor content;
    content.url = "stale";
    // The bundle keeps its lines as written, leading spaces included; the marker lines and
    // everything between them leave the reply, the unknown "zz" key is passed over and "stale" is
    // overwritten.
    const auto p = ParsePackageText("reply one\r\n  [INTERF_BEGIN] \r\nmain.pas=2\r\n  a\r\nb\r\nlng=1\r\n"
                                    "x=y\r\n[INTERF_END]\r\n[interf_begin]\r\n[CONTS_BEGIN]\r\nu=http://h/c.zip\r\n"
                                    "s=1000\r\nc=5\r\nm=abc\r\nzz=1\r\n[CONTS_END]\r\nreply two",
                                    content);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.bundle, (std::vector<std::string>{"main.pas=2", "  a", "b", "lng=1", "x=y"}));
    EXPECT_EQ(p.reply, "reply one\r\n[interf_begin]\r\nreply two");
    EXPECT_TRUE(content.complete());
    EXPECT_EQ(content.url, "http://h/c.zip");
    // The content hash is taken over size, count and stamp joined by slashes, here "1000/5/abc".
    EXPECT_EQ(ContentHashText(content.size, content.count, content.stamp), md5LowerHex("1000/5/abc"));

    // The same descriptor is passed again: a block whose size is 0 leaves found false and the
    // descriptor no longer complete.
    const auto again = ParsePackageText("[CONTS_BEGIN]\r\ns=0\r\nc=5\r\nm=abc\r\nu=x\r\n[CONTS_END]", content);
    EXPECT_FALSE(again.found);
    EXPECT_FALSE(content.complete()); // "s" 0 is no content

    // Reply lines keep their order and empty lines whatever ended them.
    EXPECT_EQ(ParsePackageText("\r\nreply\n\r[CONTS_BEGIN]\nc=1\r[CONTS_END]\rend\n", content).reply,
              "\r\nreply\r\n\r\nend");
}

TEST(Package, UnpackFilesCountsAndNames)
{
    TTextManager texts;
    // Each "name=count" header takes the next count lines, so main.pas takes "a" and "b"; "third"
    // and "=3" are not taken as headers and are passed over, and lng=0 still creates an empty
    // text.
    EXPECT_EQ(UnpackFiles({"main.pas=2", "a", "b", "third", "lng=0", "=3", "util.js=1", "x"}, texts), "");
    EXPECT_EQ(texts.Get("main.pas"), (TextLines{"a", "b"}));
    EXPECT_TRUE(texts.Exists("lng"));
    EXPECT_EQ(texts.Get("util.js"), TextLines{"x"});

    // The bad cases are a non-numeric count, a count beyond the lines left, a negative count, and
    // names holding ".." or a slash; each returns a message and leaves the manager empty.
    const std::vector<std::vector<std::string>> refused{
        {"main.pas=two", "a"}, {"main.pas=5", "a"}, {"main.pas=-1"}, {"../evil.pas=1", "a"}, {"a/b=1", "x"}};
    for (const auto& bundle : refused) {
        EXPECT_NE(UnpackFiles(bundle, texts), "") << bundle[0];
        EXPECT_TRUE(texts.empty());
    }
}

TEST(Cache, FilesRoundTripAndDamageReadsAsNothing)
{
    test::QtScratchDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    // The folder name is the user name lower-cased, and a name that would climb out of the root
    // gives no folder.
    const auto user = userCacheFolder(root, "Anna");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->filename(), "anna");
    EXPECT_FALSE(userCacheFolder(root, "../x"));

    const auto file = *user / "dlgs_chat.interface";
    ASSERT_TRUE(WriteCacheFile(file, "main.pas=1\r\nbegin end.\r\n", test::fakePack));
    EXPECT_EQ(ReadCacheFile(file, test::fakeUnpack), "main.pas=1\r\nbegin end.\r\n");
    // The written file must not be readable by the group.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);
    // Line endings are dropped before hashing, so the two-line text hashes as "main.pas=1begin
    // end.".
    EXPECT_EQ(PackageHash("main.pas=1\r\nbegin end.\r\n"), SHA1Hex("main.pas=1begin end."));

    // Garbled, trailing-garbage and empty files all read back as an empty string, the same as a
    // missing file.
    for (const std::string damaged : {"no", "okgarbage", ""}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(ReadCacheFile(file, test::fakeUnpack), "") << damaged;
    }
    EXPECT_EQ(ReadCacheFile(*user / "missing", test::fakeUnpack), "");
}

TEST(Cache, KeyOfStartParameters)
{
    // No parameters give an empty key; otherwise each parameter is prefixed by '_', e.g. {"1","x"}
    // hashes "_1_x" and the key is '_' plus that MD5.
    EXPECT_EQ(CacheKey({}), "");
    EXPECT_EQ(CacheKey({"1", "x"}), "_" + md5LowerHex("_1_x"));
    EXPECT_NE(CacheKey({"1"}), CacheKey({"2"}));
}

// The state table, walked event by event.
TEST(InterfaceStates, TransitionTable)
{
    using S = InterfaceState;
    using E = InterfEvent;
    // A "to" of nullopt means nextState refuses the event in that state.
    struct Case {
        S from;
        E event;
        std::optional<S> to;
    } cases[] = {
        {S::Running, E::Start, S::StartRequested},
        {S::Failed, E::Start, S::StartRequested},
        {S::StartRequested, E::StartBuiltin, S::CompileRequested},
        {S::ContentReady, E::StartBuiltin, S::CompileRequested},
        {S::Running, E::StartBuiltin, std::nullopt},
        {S::StartRequested, E::StartNamed, S::WaitingForServer},
        {S::Created, E::PackageComplete, S::DownloadContent},
        {S::Created, E::PackageIncomplete, S::ContentReady},
        {S::Running, E::PackageIncomplete, S::ContentReady},
        {S::Created, E::PackageUpdating, S::Running},
        {S::DownloadContent, E::DownloadStarted, S::Downloading},
        {S::Downloading, E::DownloadOk, S::ContentReady},
        {S::Downloading, E::DownloadFailed, S::Failed},
        {S::ContentReady, E::DownloadOk, std::nullopt},
        {S::ContentReady, E::ReadyUpdating, S::Running},
        {S::ContentReady, E::ReadySignedIn, S::CompileRequested},
        {S::ContentReady, E::ReadyBlocked, S::Running},
        {S::ContentReady, E::ReadyNoWindow, S::OpeningWindow},
        {S::CompileRequested, E::CompilerStarted, S::Compiling},
        {S::Compiling, E::CompiledWhileUpdating, S::Running},
        {S::Compiling, E::Compiled, S::Executed},
        {S::Executed, E::ExecutedStep, S::Running},
        {S::Running, E::InitializedUpdating, S::Closing},
        {S::WaitingForServer, E::InitializedUpdating, S::Closing},
        {S::Executed, E::InitializedUpdating, std::nullopt},
        {S::Compiling, E::Close, S::Closing},
        {S::Running, E::Restart, S::RestartRequested},
        {S::RestartRequested, E::Restarted, S::Executed},
        {S::Running, E::GameOver, S::IdleWait},
        {S::IdleWait, E::Idle, S::Running},
        {S::Running, E::MainErrorClosed, S::Failed},
        // Nothing takes a closing interface back, except the main interface's error.
        {S::Closing, E::Compiled, std::nullopt},
        {S::Closing, E::Start, std::nullopt},
        {S::Closing, E::PackageComplete, std::nullopt},
        {S::Closing, E::Close, S::Closing},
        {S::Closing, E::MainErrorClosed, S::Failed},
    };
    // On a mismatch the message names the starting state and gives the event's number.
    for (const auto& c : cases)
        EXPECT_EQ(nextState(c.from, c.event), c.to) << stateName(c.from) << " event " << int(c.event);
}

} // namespace
} // namespace qv
