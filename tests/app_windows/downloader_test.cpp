/*
 * Runs TDownloaderForm against a local HTTP server and checks the dialog's result, the download
 * outcome and what is left on disk. The fixture gives each test a scratch folder with one target
 * path. Its run helper opens the window and waits up to twenty seconds for the window to close by
 * itself before reading the dialog result. Each test sets the server's routes and builds a form
 * from the content's URL and announced size, the target and a caption key, optionally adding a
 * policy, a byte sink or a clock. Failing cases also check that neither the target nor its ".part"
 * file remains.
 */
#include "app/Downloader.h"
#include "app/app_downloads.h"
#include "support/qt_scratch_dir.h"

#include "fakes/main_form_hosts.h"
#include "support/loopback_http.h"
#include "support/stepping_clock.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace qv;
using namespace qvtest;

namespace {

class DownloaderTest : public ::testing::Test {
protected:
    test::QtScratchDir dir;
    FakeLang lang;
    // The single file every test downloads to. Its partial file is expected beside it, with
    // ".part" appended.
    std::string target() const { return dir.filePath(QStringLiteral("setup.bin")).toStdString(); }
    bool targetExists() const { return QFile::exists(QString::fromStdString(target())); }
    bool partExists() const { return QFile::exists(QString::fromStdString(target() + ".part")); }
    QByteArray targetBytes() const
    {
        QFile f(QString::fromStdString(target()));
        // A missing or unreadable target reads as an empty array, which no non-empty expected body
        // matches.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Shows the window as its callers do and waits for it to end.
    int run(TDownloaderForm& form)
    {
        form.open();
        // A form that never closes fails this expectation after the wait, and its result() is
        // still returned.
        EXPECT_TRUE(test::waitUntil([&] { return !form.isVisible(); }, std::chrono::seconds(20)));
        return form.result();
    }
};

// Fails like a full disk once `room` bytes were written.
class FullDiskSink : public ByteSink {
public:
    explicit FullDiskSink(std::size_t room)
        : m_room(room)
    { }
    bool write(const char*, std::size_t size) override
    {
        // A chunk larger than the remaining room is refused whole and nothing of it is counted.
        // With 1000 bytes of room, chunks of 600 and 300 fit, and a following 200 fails.
        if (size > m_room)
            return false;
        m_room -= size;
        return true;
    }
    bool commit() override { return true; }
    // Gives the system's text for ENOSPC, which the full-disk test expects as the result's detail.
    std::string error() const override { return std::strerror(ENOSPC); }

private:
    std::size_t m_room;
};

// Builds n bytes cycling from a to z, so the body is not uniform and a truncated save differs from
// it. For example, bigBody(28) ends in "ab".
std::string bigBody(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

} // namespace

// A 300000-byte body must arrive intact with exactly one file left in the folder and a full
// progress bar. The title and the cancel button's accessible name come from the language keys.
TEST_F(DownloaderTest, SavesTheWholeBodyUnderOurNameAndFillsTheBar)
{
    LoopbackHttpServer server;
    const std::string body = bigBody(300000);
    server.route("/files/name.exe", {200, body});
    TDownloaderForm form(nullptr, lang, {server.url("/files/name.exe"), std::int64_t(body.size())}, target(),
                         "_app_downloader");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("_app_downloader"));
    EXPECT_EQ(form.bCancel->accessibleName(), QStringLiteral("_app_cancel"));
    EXPECT_EQ(run(form), QDialog::Accepted);
    EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::Saved);
    EXPECT_TRUE(targetBytes().toStdString() == body);
    EXPECT_FALSE(partExists());
    EXPECT_EQ(form.Progress->value(), form.Progress->maximum());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// An empty caption key yields the _app_synchronizer title, and an announced size of 0 leaves the
// progress bar at 0 while the body is still saved.
TEST_F(DownloaderTest, EmptyCaptionKeyMeansTheSynchronizerAndSizeZeroKeepsTheBarStill)
{
    LoopbackHttpServer server;
    server.route("/a.zip", {200, "zip bytes"});
    TDownloaderForm form(nullptr, lang, {server.url("/a.zip"), 0}, target(), "");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("_app_synchronizer"));
    EXPECT_EQ(run(form), QDialog::Accepted);
    EXPECT_EQ(form.Progress->value(), 0);
    EXPECT_EQ(targetBytes(), QByteArray("zip bytes"));
}

TEST_F(DownloaderTest, FailuresEndWithCancelAndWriteNothing)
{
    LoopbackHttpServer server;
    server.route("/exact", {200, "12345"});
    // Redirects to port 1 on the loopback address, where the test expects a network failure.
    server.route("/moved", {302, "", std::string::npos, "http://127.0.0.1:1/elsewhere"});
    struct Case {
        const char* name;
        DownloadContent content;
        DownloadPolicy policy;
        HttpGetOutcome outcome;
    };
    // Two policies: one refuses any URL that is not HTTPS, the other requires the body to match
    // the announced size exactly.
    DownloadPolicy httpsOnly;
    httpsOnly.httpsOnly = true;
    DownloadPolicy exact;
    exact.requireExpectedSize = true;
    // With the exact size required, the five-byte body fails as TooLarge whether 6 or 4 bytes were
    // announced. A file URL and a URL with no host are BadUrl under the default policy.
    const Case cases[] = {
        {"404", {server.url("/missing"), 10}, {}, HttpGetOutcome::HttpStatus},
        {"plain http refused for installers", {server.url("/exact"), 5}, httpsOnly, HttpGetOutcome::BadUrl},
        {"file scheme", {"file:///etc/passwd", 5}, {}, HttpGetOutcome::BadUrl},
        {"no host", {"http://", 5}, {}, HttpGetOutcome::BadUrl},
        {"size differs", {server.url("/exact"), 6}, exact, HttpGetOutcome::TooLarge},
        {"larger than announced", {server.url("/exact"), 4}, exact, HttpGetOutcome::TooLarge},
        {"redirect to a closed port", {server.url("/moved"), 5}, {}, HttpGetOutcome::NetworkFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDownloaderForm form(nullptr, lang, c.content, target(), "", c.policy);
        EXPECT_EQ(run(form), QDialog::Rejected);
        EXPECT_EQ(form.downloadResult().outcome, c.outcome) << form.downloadResult().detail;
        EXPECT_FALSE(targetExists());
        EXPECT_FALSE(partExists());
    }
}

// A content archive is taken up to the size the service announced, not up to
// the general cap: a body that runs past it stops there and is not kept.
TEST_F(DownloaderTest, AContentArchiveStopsAtItsAnnouncedSize)
{
    LoopbackHttpServer server;
    // 2 << 20 is 2097152 bytes, well past the announced 1000 of the first case.
    const std::string body = bigBody(2 << 20);
    server.route("/content.zip", {200, body});
    struct Case {
        std::int64_t announced;
        HttpGetOutcome outcome;
    };
    // Announcing 1000 must stop with TooLarge. Announcing the full size, or 0, must both save the
    // whole body.
    for (const Case c : {Case{1000, HttpGetOutcome::TooLarge}, Case{std::int64_t(body.size()), HttpGetOutcome::Saved},
                         Case{0, HttpGetOutcome::Saved}}) {
        SCOPED_TRACE(c.announced);
        TDownloaderForm form(nullptr, lang, {server.url("/content.zip"), c.announced}, target(), "",
                             ContentDownloadPolicy(std::uint64_t(c.announced)));
        run(form);
        EXPECT_EQ(form.downloadResult().outcome, c.outcome) << form.downloadResult().detail;
        EXPECT_EQ(targetExists(), c.outcome == HttpGetOutcome::Saved);
        EXPECT_FALSE(partExists());
        if (c.outcome == HttpGetOutcome::TooLarge) {
            // The bytes counted before the stop never exceed the announced size.
            EXPECT_LE(form.downloadResult().bytes, c.announced);
        }
        // Removes a saved target so the next case starts without one.
        QFile::remove(QString::fromStdString(target()));
    }
}

TEST_F(DownloaderTest, CancelButtonAndEscStopAtOnce)
{
    // Runs once with Space on the Cancel button and once with Esc on the window. Each run gets a
    // fresh server and a slowly served 100000-byte route.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        LoopbackHttpServer server;
        server.route("/slow", {200, bigBody(100000), 5000});
        TDownloaderForm form(nullptr, lang, {server.url("/slow"), 100000}, target(), "");
        form.open();
        // Waits until some bytes have arrived, so the stop happens mid-transfer.
        ASSERT_TRUE(test::waitUntil([&] { return form.Progress->value() > 0; }));
        if (byEsc)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::keyClick(form.bCancel, Qt::Key_Space);
        // Checked right after the key press with no wait, so the window must already be closed and
        // the outcome already Stopped.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::Stopped);
        EXPECT_FALSE(targetExists());
    }
    // The partial file is checked once, after both runs.
    EXPECT_FALSE(partExists());
}

TEST_F(DownloaderTest, StalledTransferTimesOut)
{
    LoopbackHttpServer server;
    server.route("/stall", {200, bigBody(1000), 10});
    // The stall time-out runs on the window's clock: ten seconds pass at each
    // look, so the default half minute is over at once.
    test::SteppingClock clock(std::chrono::seconds(10));
    TDownloaderForm form(nullptr, lang, {server.url("/stall"), 1000}, target(), "", {}, nullptr, clock);
    EXPECT_EQ(run(form), QDialog::Rejected);
    EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::TimedOut);
    EXPECT_FALSE(targetExists());
    EXPECT_FALSE(partExists());
}

TEST_F(DownloaderTest, FullDiskEndsTheWindowWithTheError)
{
    LoopbackHttpServer server;
    server.route("/big", {200, bigBody(200000)});
    // Only 1000 bytes of room for a 200000-byte body, so an early write fails, and the detail
    // carries the sink's error text.
    TDownloaderForm form(nullptr, lang, {server.url("/big"), 200000}, target(), "", {},
                         std::make_unique<FullDiskSink>(1000));
    EXPECT_EQ(run(form), QDialog::Rejected);
    EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::WriteFailed);
    EXPECT_EQ(form.downloadResult().detail, std::strerror(ENOSPC));
}

TEST_F(DownloaderTest, UnwritableTargetFolderFails)
{
    LoopbackHttpServer server;
    server.route("/x", {200, "data"});
    // The target's parent folders do not exist, which must end as WriteFailed.
    TDownloaderForm form(nullptr, lang, {server.url("/x"), 4}, dir.filePath("missing/dir/x").toStdString(), "");
    EXPECT_EQ(run(form), QDialog::Rejected);
    EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::WriteFailed);
}

TEST_F(DownloaderTest, HttpsIsVerified)
{
    // A TLS server whose CA file is trusted only through the first policy.
    LoopbackHttpServer server(LoopbackHttpServer::Tls::On);
    server.route("/setup.exe", {200, "installer"});
    DownloadPolicy trusted;
    trusted.httpsOnly = true;
    trusted.caFile = server.caFile();
    {
        TDownloaderForm form(nullptr, lang, {server.url("/setup.exe"), 9}, target(), "", trusted);
        EXPECT_EQ(run(form), QDialog::Accepted) << form.downloadResult().detail;
        EXPECT_EQ(targetBytes(), QByteArray("installer"));
    }
    QFile::remove(QString::fromStdString(target()));
    // Without our test certificate among the trusted ones the server is refused.
    TDownloaderForm form(nullptr, lang, {server.url("/setup.exe"), 9}, target(), "", {});
    EXPECT_EQ(run(form), QDialog::Rejected);
    // The refused certificate is reported as NetworkFailed, not as BadUrl, and nothing is written.
    EXPECT_EQ(form.downloadResult().outcome, HttpGetOutcome::NetworkFailed);
    EXPECT_FALSE(targetExists());
}
