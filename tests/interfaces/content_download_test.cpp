// An interface's content archive fetched over HTTP from loopback, unpacked,
// hashed, and its hash sent with the next "get".
#include "app/http_get.h"
#include "core/glob.h"
#include "fakes/interface_world.h"
#include "scripthost/interfaces/content_archive.h"
#include "support/loopback_http.h"
#include "support/qt_scratch_dir.h"

#include <gtest/gtest.h>

namespace qv {

// Declared here and defined in archive_test.cpp, so both files must be linked into the same test
// binary.
void makeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);

namespace {

namespace fs = std::filesystem;
using S = InterfaceState;

// The archive is built on disk first; its bytes then become the body of the loopback route.
std::string zipBytes(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    makeZip(file, entries);
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// SetUp wires the world to the fixture's request and replaces the downloader with a real httpGet
// into a PartFileSink. Only the Saved outcome maps to Ok; every other outcome is Failed.
struct ContentDownload : ::testing::Test, test::InterfaceWorld {
    qvtest::LoopbackHttpServer http;
    test::RequestFixture fixture;

    void SetUp() override
    {
        setUpWorld(&fixture.request);
        host.downloads.downloader = [](const std::string& url, const std::string& target) {
            PartFileSink sink(target);
            // stop is never set, so these downloads are never cancelled.
            std::atomic<bool> stop{false};
            HttpGetOptions options;
            options.url = url;
            const auto result = httpGet(options, sink, stop, {});
            return result.outcome == HttpGetOutcome::Saved ? DownloadResult::Ok : DownloadResult::Failed;
        };
    }
    void TearDown() override { tearDownWorld(); }
    // One line of main script plus a content section: u is the archive URL and s the announced
    // size of 1000. The values of s, c and m together give the hashed text "1000/5/abc".
    std::string package(const std::string& path)
    {
        return "[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\n[INTERF_END]\r\n[CONTS_BEGIN]\r\nu=" + http.url(path)
               + "\r\ns=1000\r\nc=5\r\nm=abc\r\n[CONTS_END]";
    }
    fs::path folder() const { return fs::path(Dirs.Data) / "content" / "mwnd_qv"; }
};

// ParsePackage leaves the interface in DownloadContent, and a single ProcessState downloads,
// unpacks and reaches ContentReady. The stale subfolder and the temporary zip are gone, and the
// hash file holds md5 of "1000/5/abc".
TEST_F(ContentDownload, ArchiveFetchedUnpackedAndHashed)
{
    http.route("/files/c.zip", qvtest::HttpReply(200, zipBytes(dir.path().toStdString() + "/c.zip",
                                                               {{"snd/click.ogg", "OGG"}, {"img/a.png", "PNG"}})));
    fs::create_directories(folder() / "stale");
    std::string text = package("/files/c.zip");
    main->ParsePackage(text);
    ASSERT_EQ(main->state(), S::DownloadContent);
    main->ProcessState();
    ASSERT_EQ(main->state(), S::ContentReady);
    EXPECT_EQ(host.downloads.expectedSizes, std::vector<std::uint64_t>{1000}); // the window's progress
    EXPECT_TRUE(fs::exists(folder() / "snd" / "click.ogg"));
    EXPECT_FALSE(fs::exists(folder() / "stale"));
    EXPECT_FALSE(fs::exists(fs::path(Dirs.Temp) / "c.zip"));
    const auto hash = ReadContentHashFile(fs::path(Dirs.Data) / "content", "mwnd_qv");
    ASSERT_TRUE(hash);
    EXPECT_EQ(*hash, md5LowerHex("1000/5/abc"));

    // The next "get" of this interface sends the hash back.
    RequestWiring w = fixture.wiring();
    // The wiring reads the hash from the same content root. The "*" argument of the get is then
    // sent as that hash.
    w.readContentHash = [](const std::string& name) {
        return ReadContentHashFile(fs::path(Dirs.Data) / "content", name);
    };
    TRequest request(w);
    request.AddRequest(0, {}, "mwnd/qv", "get", "*", {});
    EXPECT_EQ(request.pendingRequests().front()->Text, "mwnd/qv\r0.0.0.168.win64R\rget\r" + *hash + "\r");
}

// A climbing entry and a 404 reply both end in Failed, with no content folder and nothing written
// above the data folder.
TEST_F(ContentDownload, HostileOrMissingArchiveFailsWithoutAHashFile)
{
    http.route("/files/evil.zip", qvtest::HttpReply(200, zipBytes(dir.path().toStdString() + "/e.zip",
                                                                  {{"snd/ok.ogg", "x"}, {"../../owned", "x"}})));
    http.route("/files/gone.zip", qvtest::HttpReply(404, "no"));
    for (const char* path : {"/files/evil.zip", "/files/gone.zip"}) {
        std::string text = package(path);
        main->ParsePackage(text);
        main->ProcessState();
        EXPECT_EQ(main->state(), S::Failed) << path;
        EXPECT_FALSE(fs::exists(folder())) << path;
        EXPECT_FALSE(fs::exists(fs::path(Dirs.Data) / "owned"));
    }
}

// An archive that runs past its announced size is stopped there and told as
// such, not as a download that merely failed.
TEST_F(ContentDownload, AnArchiveOfAnotherSizeThanAnnouncedIsToldSo)
{
    // The two templates let the shown text be checked exactly. WrongSize fills the not-installed
    // template with the size text, giving one message "Not installed: wrong size.".
    host.speech.texts["_app_error_interface_not_installed"] = "Not installed: %s.";
    host.speech.texts["_app_error_content_size"] = "wrong size";
    host.downloads.downloader = [](const std::string&, const std::string&) { return DownloadResult::WrongSize; };
    std::string text = package("/files/big.zip");
    main->ParsePackage(text);
    main->ProcessState();
    EXPECT_EQ(main->state(), S::Failed);
    // The announced size still reaches the window's progress before the download fails.
    EXPECT_EQ(host.downloads.expectedSizes, std::vector<std::uint64_t>{1000});
    EXPECT_FALSE(fs::exists(folder()));
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_EQ(host.windows.messages[0].text, "Not installed: wrong size.");
}

} // namespace
} // namespace qv
