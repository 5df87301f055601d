/*
 * Tests the unpacking of a content zip into a folder under a content root, and the removal of such
 * folders. makeZip builds archives with libzip in the fixture's scratch directory. Each test then
 * calls UnzipContent, RemoveContentFolder, ReadContentHashFile or ArchiveFileName and checks what
 * is left on disk. Entries that climb out, absolute names, backslash climbs, archives over a byte
 * limit and files that are not zips are all refused with a non-empty message, leaving neither the
 * target folder nor a staging folder behind.
 */
#include "scripthost/interfaces/content_archive.h"
#include "support/qt_scratch_dir.h"
#include "support/hostile_names.h"

#include <gtest/gtest.h>


#include <zip.h>

#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

} // namespace

// Writes a zip with the given (name, contents) entries.
void makeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // error receives libzip's code when the open fails; only the null result is checked.
    int error = 0;
    // ZIP_TRUNCATE replaces whatever archive an earlier call left at the path, since the refusal
    // test reuses one file for every case.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // With freep 0 the buffer source refers to the string without owning it, so the entries
        // must outlive zip_close, which is where the data is written.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry instead of failing the
        // add.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

namespace {

// content is the root that unpacking and removal must stay inside, folder is the target beneath
// it, and the zip lies beside content, outside that root.
struct ArchiveTest : ::testing::Test {
    test::QtScratchDir dir;
    fs::path root{dir.path().toStdString()};
    fs::path content = root / "content";
    fs::path folder = content / "dlgs_chat";
    fs::path zipFile = root / "c.zip";
};

// The explicit directory entry "snd/" is accepted, and the old subfolder is gone afterwards, so
// the target is replaced rather than merged into.
TEST_F(ArchiveTest, UnpacksIntoAFreshFolder)
{
    fs::create_directories(folder / "old");
    makeZip(zipFile, {{"snd/", ""}, {"snd/click.ogg", "OGG"}, {"img/logo.png", "PNG"}});
    EXPECT_EQ(UnzipContent(zipFile, folder, content), "");
    EXPECT_TRUE(fs::exists(folder / "snd" / "click.ogg"));
    EXPECT_TRUE(fs::exists(folder / "img" / "logo.png"));
    EXPECT_FALSE(fs::exists(folder / "old"));
}

// The four cases are a good entry followed by a climbing one, an absolute path, a backslash climb,
// and 2000 bytes against a limit of 1000. Each must fail without creating the target or writing
// escape.txt above the root.
TEST_F(ArchiveTest, HostileArchivesAreRefusedAndLeaveNoFolder)
{
    const std::vector<std::vector<std::pair<std::string, std::string>>> hostile{
        {{"snd/a.ogg", "x"}, {"../../escape.txt", "x"}},
        {{"/etc/passwd", "x"}},
        {{"snd\\..\\x", "x"}},
        {{"big.bin", std::string(2000, 'z')}},
    };
    ArchiveLimits limits;
    limits.maxTotalBytes = 1000;
    for (const auto& entries : hostile) {
        makeZip(zipFile, entries);
        EXPECT_NE(UnzipContent(zipFile, folder, content, limits), "") << entries.back().first;
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_FALSE(fs::exists(root / "escape.txt"));
    }
    // Bytes that are no zip at all must also fail.
    std::ofstream(zipFile, std::ios::binary | std::ios::trunc) << "not a zip";
    EXPECT_NE(UnzipContent(zipFile, folder, content), "");
    // No staging folder is left behind either.
    EXPECT_TRUE(!fs::exists(content) || fs::is_empty(content));
}

// A path that reaches outside content through "..", and content itself, are both refused for
// removal. Unpacking into that outside path fails too and leaves it standing.
TEST_F(ArchiveTest, RemovalStaysInsideContent)
{
    fs::create_directories(root / "precious");
    EXPECT_FALSE(RemoveContentFolder(content / ".." / "precious", content));
    EXPECT_FALSE(RemoveContentFolder(content, content));
    EXPECT_TRUE(fs::exists(root / "precious"));
    EXPECT_NE(UnzipContent(zipFile, content / ".." / "precious", content), "");
    EXPECT_TRUE(fs::exists(root / "precious"));
}

TEST_F(ArchiveTest, ContentNamesFollowTheRuleForOutsideNames)
{
    // A hash file where a name that climbs out of the content root would find it.
    fs::create_directories(content / "a");
    std::ofstream(root / ".hsh") << "outside";
    std::ofstream(content / "a" / ".hsh") << "inside";
    // The lookup resolves to the hash file inside the content root, not to the one placed where a
    // climbing name would land.
    EXPECT_EQ(ReadContentHashFile(content, "a"), "inside");
    for (const auto& [name, why] : test::hostileNames())
        EXPECT_FALSE(ReadContentHashFile(content, name)) << why;
    // ArchiveFileName keeps the last path segment without its query. A URL ending in a slash, or
    // one with a percent escape, yields an empty name.
    EXPECT_EQ(ArchiveFileName("http://h/x/c.zip?v=2"), "c.zip");
    EXPECT_EQ(ArchiveFileName("http://h/x/"), "");
    EXPECT_EQ(ArchiveFileName("http://h/a%20b.zip"), "");
}

TEST_F(ArchiveTest, WindowsArchivesUnpackWithBackslashesAsFolders)
{
    // Backslashes are treated as separators, so "img\deep\logo.png" unpacks into nested folders.
    makeZip(zipFile, {{"snd\\click.ogg", "OGG"}, {"img\\deep\\logo.png", "PNG"}});
    EXPECT_EQ(UnzipContent(zipFile, folder, content), "");
    EXPECT_TRUE(fs::exists(folder / "snd" / "click.ogg"));
    EXPECT_TRUE(fs::exists(folder / "img" / "deep" / "logo.png"));
}

} // namespace
} // namespace qv
