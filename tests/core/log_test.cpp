/*
 * Checks the text log written by writeLog. Each entry is three CR LF lines: a time stamp, the
 * message and an empty line. The file gets owner-only permissions, and line breaks inside a
 * message cannot start a new entry. Concurrent writers never split an entry. When the log cannot
 * be written, the entry goes to standard error instead. guardedCall logs what it catches. The
 * fixture points the global Dirs.Logs at a scratch folder before each test and resets Dirs
 * afterwards, so the setting does not leak into other tests.
 */
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/guarded_call.h"
#include "core/log.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

using namespace qv;
using qv::test::ScratchDir;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Dirs.Logs = tmp.str() + "/data/logs"; }
    void TearDown() override { Dirs = {}; }

    // The log's lines; every line must end in CR LF.
    TStringArray lines() const
    {
        const std::string text = test::readFile(Dirs.Logs + "/qv.log");
        // The size checks below rely on this: two entries must give exactly six pieces, three per
        // entry.
        EXPECT_TRUE(text.ends_with("\r\n"));
        return Explode("\r\n", text);
    }

    ScratchDir tmp;
};

} // namespace

TEST_F(LogTest, EachEntryIsStampMessageAndEmptyLine)
{
    writeLog("first");
    writeLog("second");
    const TStringArray log = lines();
    ASSERT_EQ(log.size(), 6u);
    // The stamp's exact form is not checked, only that a stamp line is present.
    EXPECT_FALSE(log[0].empty());
    EXPECT_EQ(log[1], "first");
    EXPECT_EQ(log[2], "");
    EXPECT_FALSE(log[3].empty());
    EXPECT_EQ(log[4], "second");
    EXPECT_EQ(log[5], "");
}

TEST_F(LogTest, TheLogIsReadableByItsUserAlone)
{
    // With umask 022 an ordinary new file would be readable by group and others, so the 0600
    // result must come from the writer itself. The old mask is restored right after so later tests
    // are not affected.
    const mode_t was = ::umask(022);
    writeLog("private");
    ::umask(was);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(Dirs.Logs + "/qv.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogTest, LineBreaksInAMessageCannotForgeEntries)
{
    // CR LF, a lone LF and LF CR each become one " | ", as the expected line shows with "forged |
    // end". The embedded stamp text therefore stays inside one message line, and the log keeps
    // three lines.
    writeLog("bad\r\n01.01.2020 10:00:00\r\nforged\n\rend");
    const TStringArray log = lines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "bad | 01.01.2020 10:00:00 | forged | end");
}

TEST_F(LogTest, ConcurrentWritersKeepEntriesWhole)
{
    constexpr int Threads = 8;
    constexpr int PerThread = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
                writeLog("thread " + std::to_string(t) + " entry " + std::to_string(i));
        });
    }
    for (auto& writer : writers)
        writer.join();
    const TStringArray log = lines();
    // 8 threads × 50 entries × 3 lines = 1200 lines.
    ASSERT_EQ(log.size(), static_cast<std::size_t>(Threads * PerThread * 3));
    std::set<std::string> messages;
    // Stepping by three lands on each stamp. A blank third line in every group, plus 400 distinct
    // messages, shows no entry was interleaved, split or lost.
    for (std::size_t i = 0; i < log.size(); i += 3) {
        EXPECT_EQ(log[i + 2], "");
        messages.insert(log[i + 1]);
    }
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(Threads * PerThread));
}

TEST(Log, EntriesThatCannotBeWrittenGoToStandardError)
{
    ScratchDir tmp;
    // A plain file at this path makes "<blocker>/logs" impossible to create.
    const std::string blocker = tmp.str() + "/file";
    std::ofstream(blocker) << "x";
    const std::string full = tmp.str() + "/full";
    std::filesystem::create_directories(full);
    // qv.log is a link to /dev/full, so the open succeeds but every write fails for lack of space.
    std::filesystem::create_symlink("/dev/full", full + "/qv.log");

    struct Case {
        const char* what;
        std::string logs;
    };
    const Case cases[] = {
        {"no folders yet", ""},
        {"folder cannot be made", blocker + "/logs"},
        {"disk full", full},
    };
    for (const auto& c : cases) {
        Dirs = {};
        Dirs.Logs = c.logs;
        ::testing::internal::CaptureStderr();
        writeLog(std::string("lost? ") + c.what);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The fallback line is "qv: " plus the message and a newline, without any stamp.
        EXPECT_EQ(err, std::string("qv: lost? ") + c.what + "\n") << c.what;
    }
    Dirs = {};
    // A relative "qv.log" would exist if the empty-folder case had fallen back to the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("qv.log")) << "never into the current folder";
}

TEST_F(LogTest, GuardedCallsLogWhatTheyCatchInTheExceptionFormat)
{
    EXPECT_TRUE(guardedCall("timer", [] {}));
    EXPECT_FALSE(guardedCall("timer", [] { throw std::runtime_error("broken"); }));
    EXPECT_FALSE(guardedCall("slot", [] { throw 42; }));
    const TStringArray log = lines();
    // The messages sit at index 1 and 4. This shows the call that returned normally logged
    // nothing, and each catch wrote one three-line entry.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[1], "broken / timer / std::runtime_error");
    // A thrown non-exception value such as an int is logged with the text "unknown exception" and
    // the type "unknown".
    EXPECT_EQ(log[4], "unknown exception / slot / unknown");
}
