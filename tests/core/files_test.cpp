#include "core/files.h"
#include "core/glob.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace qv;
using qv::test::TempDir;
using qv::test::writeFile;

namespace {

int modeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return static_cast<int>(info.st_mode & 07777);
}

// An installation folder <tmp>/P with the program in <tmp>/P/bin, a data home and
// a system temporary folder beside it.
class InitFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeDirs(tmp / "P/bin"));
        ASSERT_TRUE(MakeDir(tmp / "home"));
        ASSERT_TRUE(MakeDir(tmp / "systemp"));
        sources = { tmp / "P/bin", tmp / "home", tmp / "systemp" };
    }
    void TearDown() override
    {
        Dirs = {};
        PortableMode = false;
    }

    std::string uid() const { return std::to_string(::geteuid()); }

    TempDir tmp;
    TFolderSources sources;
};

} // namespace

TEST_F(InitFoldersTest, PerUserModeCreatesThePrivateFolders)
{
    InitFoldersFrom(sources);
    EXPECT_FALSE(PortableMode);
    EXPECT_EQ(Dirs.Root, tmp / "P/bin/");
    EXPECT_EQ(Dirs.Data, tmp / "home/Nuvik.Vuvav");
    EXPECT_EQ(Dirs.Logs, tmp / "home/Nuvik.Vuvav/logs");
    EXPECT_EQ(Dirs.Cache, tmp / "home/Nuvik.Vuvav/cache");
    EXPECT_EQ(Dirs.Developer, tmp / "home/Nuvik.Vuvav/developer");
    EXPECT_EQ(Dirs.Sounds, tmp / "P/sounds");
    EXPECT_EQ(Dirs.Langs, tmp / "P/langs/");
    EXPECT_EQ(Dirs.Temp, tmp / ("systemp/Nuvik.Vuvav-" + uid()));
    for (const char* sub : { "config", "logs", "cache", "developer", "content" })
        EXPECT_TRUE(PathIsDir(Dirs.Data + "/" + sub)) << sub;
    EXPECT_EQ(modeOf(Dirs.Data), 0700);
    EXPECT_EQ(modeOf(Dirs.Temp), 0700);
    // Nothing is written into the installation folder.
    EXPECT_FALSE(PathIsDir(tmp / "P/data"));
    EXPECT_FALSE(PathIsDir(tmp / "P/temp"));
}

TEST_F(InitFoldersTest, DataFolderInTheInstallationMeansPortable)
{
    ASSERT_TRUE(MakeDir(tmp / "P/data"));
    // Whether or not the per-user folder exists, the installation's "data" wins.
    for (bool perUserExists : { false, true }) {
        if (perUserExists) {
            ASSERT_TRUE(MakeDir(tmp / "home/Nuvik.Vuvav"));
        }
        InitFoldersFrom(sources);
        EXPECT_TRUE(PortableMode);
        EXPECT_EQ(Dirs.Data, tmp / "P/data");
        EXPECT_EQ(Dirs.Logs, tmp / "P/data/logs");
        EXPECT_EQ(Dirs.Temp, tmp / "P/temp");
        EXPECT_TRUE(PathIsDir(Dirs.Temp));
    }
    EXPECT_FALSE(PathIsDir(tmp / "home/Nuvik.Vuvav/logs"));
}

TEST_F(InitFoldersTest, MissingDataHomeIsCreatedWithItsParents)
{
    sources.DataHome = tmp / "home/.local/share";
    InitFoldersFrom(sources);
    EXPECT_FALSE(PortableMode);
    EXPECT_TRUE(PathIsDir(tmp / "home/.local/share/Nuvik.Vuvav/logs"));
}

TEST_F(InitFoldersTest, ForeignOrLinkedTempFolderIsRefused)
{
    // A symbolic link planted under the temporary folder's name must not be used:
    // files written there would land wherever it points.
    ASSERT_TRUE(MakeDir(tmp / "elsewhere"));
    ASSERT_EQ(::symlink((tmp / "elsewhere").c_str(), (tmp / ("systemp/Nuvik.Vuvav-" + uid())).c_str()), 0);
    InitFoldersFrom(sources);
    EXPECT_EQ(Dirs.Temp, tmp / "home/Nuvik.Vuvav/temp");
    EXPECT_EQ(modeOf(Dirs.Temp), 0700);
}

TEST_F(InitFoldersTest, ExistingTempFolderIsNarrowedToTheUser)
{
    const std::string temp = tmp / ("systemp/Nuvik.Vuvav-" + uid());
    ASSERT_TRUE(MakeDir(temp));
    ::chmod(temp.c_str(), 0777);
    InitFoldersFrom(sources);
    EXPECT_EQ(Dirs.Temp, temp);
    EXPECT_EQ(modeOf(temp), 0700);
}

TEST(Files, ExtractParentDir)
{
    EXPECT_EQ(ExtractParentDir("/a/b/"), "/a/");
    EXPECT_EQ(ExtractParentDir("/a/b"), "/a/");
    EXPECT_EQ(ExtractParentDir("/a"), "/");
    EXPECT_EQ(ExtractParentDir("a"), "");
}

TEST(Files, PathTestsAndFolders)
{
    TempDir tmp;
    writeFile(tmp / "f", "x");
    EXPECT_TRUE(PathIsFile(tmp / "f"));
    EXPECT_FALSE(PathIsDir(tmp / "f"));
    EXPECT_TRUE(PathIsDir(tmp.path()));
    EXPECT_FALSE(PathIsFile(tmp.path()));
    EXPECT_FALSE(PathIsFile(tmp / "missing"));
    EXPECT_FALSE(PathIsFile(""));

    EXPECT_TRUE(MakeDirs(tmp / "x/y/z/"));
    EXPECT_TRUE(PathIsDir(tmp / "x/y/z"));
    EXPECT_TRUE(MakeDirs(tmp / "x/y/z")); // already there
    EXPECT_FALSE(MakeDir(tmp / "x"));     // one level, and only when missing
    EXPECT_TRUE(RemoveFile(tmp / "f"));
    EXPECT_FALSE(RemoveFile(tmp / "f"));
}

TEST(Files, RemoveTreeRemovesNestedContentButNeverFollowsLinks)
{
    TempDir tmp;
    const std::string outside = tmp / "outside";
    ASSERT_TRUE(MakeDir(outside));
    writeFile(outside + "/keep.txt", "keep");

    const std::string tree = tmp / "tree";
    ASSERT_TRUE(MakeDirs(tree + "/a/b/c"));
    writeFile(tree + "/a/b/c/deep.txt", "x");
    writeFile(tree + "/top.txt", "x");
    writeFile(tree + "/a/readonly.txt", "x");
    ::chmod((tree + "/a/readonly.txt").c_str(), 0444);
    ::chmod((tree + "/a/b").c_str(), 0555); // a folder whose entries cannot be removed as is
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/link-to-dir").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (tree + "/a/link-to-file").c_str()), 0);

    EXPECT_TRUE(RemoveTree(tree + "/"));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(PathIsFile(outside + "/keep.txt"));

    // A tree that is itself a link is refused, and its target stays.
    ASSERT_EQ(::symlink(outside.c_str(), (tmp / "linked-tree").c_str()), 0);
    EXPECT_FALSE(RemoveTree(tmp / "linked-tree"));
    EXPECT_TRUE(PathIsFile(outside + "/keep.txt"));
    EXPECT_FALSE(RemoveTree(tmp / "missing"));
}

TEST(Files, ReadTextLineSplitsAtEveryKindOfLineEnd)
{
    TempDir tmp;
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, bool>> lines;
    };
    const Case cases[] = {
        { "ab\r\ncd", { { "ab", true }, { "cd", false } } },
        { "a\nb\rc\n\rd\r\re", { { "a", true }, { "b", true }, { "c", true }, { "d", true }, { "e", false } } },
        { "x\n", { { "x", true }, { "", false } } },
        { "", { { "", false } } },
        // A line end right at a block border still counts as one.
        { std::string(4095, 'a') + "\r\nz", { { std::string(4095, 'a'), true }, { "z", false } } },
        { std::string(5000, 'b') + "\nz", { { std::string(5000, 'b'), true }, { "z", false } } },
    };
    for (const auto& c : cases) {
        writeFile(tmp / "lines", c.bytes);
        TFileHandle file = OpenFileShared(tmp / "lines", 0);
        ASSERT_TRUE(file.isOpen());
        for (const auto& [expected, found] : c.lines) {
            std::string line = "stale";
            EXPECT_EQ(ReadTextLine(file, line), found);
            EXPECT_EQ(line, expected);
        }
    }
    EXPECT_FALSE(OpenFileShared(tmp / "missing", 0).isOpen());
}
