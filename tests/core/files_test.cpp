/*
 * Checks how the program chooses and prepares its folders, and the file helpers it relies on.
 * InitFoldersFrom takes a TFolderSources and fills the globals Dirs, PortableMode and
 * DataFolderNotice. It returns a TTempFolderUse that records use of the temporary folder and
 * removes the folder once its last user ends. The fixture builds a fresh layout for each test, and
 * TearDown resets the globals so that no test sees another's results. The later tests cover
 * parent-folder extraction, folder creation, tree removal that does not follow links, and line
 * reading that accepts every line-end form.
 */
#include "core/files.h"
#include "core/glob.h"
#include "core/temp_folder.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace qv;
using qv::test::ScratchDir;
using qv::test::writeFile;

namespace {

// lstat reports a link's own mode rather than its target's. If the call fails, info stays zeroed
// and the result is 0. The mask keeps the permission bits together with the setuid, setgid and
// sticky bits.
int modeOf(const std::string& path)
{
    struct stat info { };
    ::lstat(path.c_str(), &info);
    return static_cast<int>(info.st_mode & 07777);
}

// An installation folder <tmp>/P with the program in <tmp>/P/bin, a data home and
// a system temporary folder beside it.
class InitFoldersTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(MakeDirs(tmp.str() + "/P/bin"));
        ASSERT_TRUE(MakeDir(tmp.str() + "/home"));
        ASSERT_TRUE(MakeDir(tmp.str() + "/systemp"));
        // The second entry is DataHome, which later tests clear or replace. The last entry, left
        // empty, is set through Instance in the instance test.
        sources = {tmp.str() + "/P/bin", tmp.str() + "/home", tmp.str() + "/systemp", {}};
    }
    // InitFoldersFrom writes these globals, and every test expects to start from their defaults.
    void TearDown() override
    {
        Dirs = {};
        PortableMode = false;
        DataFolderNotice = {};
    }

    // The effective user id is part of the temporary folder's name, as the expected paths below
    // show.
    std::string uid() const { return std::to_string(::geteuid()); }

    ScratchDir tmp;
    TFolderSources sources;
};

} // namespace

TEST_F(InitFoldersTest, PerUserModeCreatesThePrivateFolders)
{
    InitFoldersFrom(sources);
    EXPECT_FALSE(PortableMode);
    // Root and Langs end with a slash and Sounds does not. Sounds and Langs are taken beside the
    // program folder bin, in P, not inside it.
    EXPECT_EQ(Dirs.Root, tmp.str() + "/P/bin/");
    EXPECT_EQ(Dirs.Data, tmp.str() + "/home/Nuvik.Vuvav");
    EXPECT_EQ(Dirs.Logs, tmp.str() + "/home/Nuvik.Vuvav/logs");
    EXPECT_EQ(Dirs.Cache, tmp.str() + "/home/Nuvik.Vuvav/cache");
    EXPECT_EQ(Dirs.Developer, tmp.str() + "/home/Nuvik.Vuvav/developer");
    EXPECT_EQ(Dirs.Sounds, tmp.str() + "/P/sounds");
    EXPECT_EQ(Dirs.Langs, tmp.str() + "/P/langs/");
    EXPECT_EQ(Dirs.Temp, tmp.str() + "/systemp/Nuvik.Vuvav-" + uid());
    // All five subfolders must be created under the per-user data folder.
    for (const char* sub : {"config", "logs", "cache", "developer", "content"})
        EXPECT_TRUE(PathIsDir(Dirs.Data + "/" + sub)) << sub;
    // 0700 leaves group and others with no access at all.
    EXPECT_EQ(modeOf(Dirs.Data), 0700);
    EXPECT_EQ(modeOf(Dirs.Temp), 0700);
    // Nothing is written into the installation folder.
    EXPECT_FALSE(PathIsDir(tmp.str() + "/P/data"));
    EXPECT_FALSE(PathIsDir(tmp.str() + "/P/temp"));
}

TEST_F(InitFoldersTest, DataFolderInTheInstallationMeansPortable)
{
    // An existing P/data is what makes the run portable.
    ASSERT_TRUE(MakeDir(tmp.str() + "/P/data"));
    // Whether or not the per-user folder exists, the installation's "data" wins.
    for (bool perUserExists : {false, true}) {
        if (perUserExists) {
            ASSERT_TRUE(MakeDir(tmp.str() + "/home/Nuvik.Vuvav"));
        }
        InitFoldersFrom(sources);
        EXPECT_TRUE(PortableMode);
        EXPECT_EQ(Dirs.Data, tmp.str() + "/P/data");
        EXPECT_EQ(Dirs.Logs, tmp.str() + "/P/data/logs");
        EXPECT_EQ(Dirs.Temp, tmp.str() + "/P/temp");
        EXPECT_TRUE(PathIsDir(Dirs.Temp));
    }
    // In portable mode the per-user folder, even when present, gets no logs.
    EXPECT_FALSE(PathIsDir(tmp.str() + "/home/Nuvik.Vuvav/logs"));
}

TEST_F(InitFoldersTest, NoDataHomeAtAllFallsBackToTheInstallation)
{
    sources.DataHome.clear(); // never "/Nuvik.Vuvav" at the top of the file system
    InitFoldersFrom(sources);
    // With no data home there is nowhere per-user to go, so P/data is used and created.
    EXPECT_TRUE(PortableMode);
    EXPECT_EQ(Dirs.Data, tmp.str() + "/P/data");
    EXPECT_TRUE(PathIsDir(Dirs.Data));
}

TEST_F(InitFoldersTest, MissingDataHomeIsCreatedWithItsParents)
{
    // This data home and its parent .local do not exist yet and must be created.
    sources.DataHome = tmp.str() + "/home/.local/share";
    InitFoldersFrom(sources);
    EXPECT_FALSE(PortableMode);
    EXPECT_TRUE(PathIsDir(tmp.str() + "/home/.local/share/Nuvik.Vuvav/logs"));
}

TEST_F(InitFoldersTest, ForeignOrLinkedTempFolderIsRefused)
{
    // A symbolic link planted under the temporary folder's name must not be used:
    // files written there would land wherever it points.
    ASSERT_TRUE(MakeDir(tmp.str() + "/elsewhere"));
    // The link takes the exact name that the temporary folder would have.
    ASSERT_EQ(::symlink((tmp.str() + "/elsewhere").c_str(), (tmp.str() + "/systemp/Nuvik.Vuvav-" + uid()).c_str()), 0);
    const TTempFolderUse use = InitFoldersFrom(sources);
    // The refused temporary folder is replaced by one inside the per-user data folder, which also
    // gets mode 0700.
    EXPECT_EQ(Dirs.Temp, tmp.str() + "/home/Nuvik.Vuvav/temp");
    EXPECT_EQ(modeOf(Dirs.Temp), 0700);
    // The text of problem() must contain "refused".
    EXPECT_NE(use.problem().find("refused"), std::string::npos) << "the user is told why: " << use.problem();
    EXPECT_TRUE(PathIsDir(tmp.str() + "/elsewhere")) << "the link's target is left alone";
}

TEST_F(InitFoldersTest, ExistingTempFolderIsNarrowedToTheUser)
{
    const std::string temp = tmp.str() + "/systemp/Nuvik.Vuvav-" + uid();
    ASSERT_TRUE(MakeDir(temp));
    ::chmod(temp.c_str(), 0777);
    InitFoldersFrom(sources);
    EXPECT_EQ(Dirs.Temp, temp);
    EXPECT_EQ(modeOf(temp), 0700);
}

// Other users could reach the settings with the remembered password: the start
// closes the folder and the files to them and has it told once. What they could
// not reach anyway (behind a closed folder) is closed without a word.
TEST_F(InitFoldersTest, AnOpenDataFolderIsClosedAndToldOnce)
{
    const std::string data = tmp.str() + "/home/Nuvik.Vuvav";
    struct Case {
        const char* what;
        // Modes given to the home, the data folder, config, the settings file and the log. In
        // these cases told is true exactly when both the home and the data folder let others enter
        // (their last octal digit has the execute bit), whatever the settings file's own mode.
        int home, folder, config, settings, log;
        bool told;
    };
    const Case cases[] = {
        {"everything open", 0755, 0777, 0755, 0666, 0644, true},
        {"a folder others may enter", 0711, 0711, 0700, 0600, 0600, true},
        {"settings readable through open folders", 0755, 0701, 0711, 0644, 0600, true},
        {"settings readable in a closed folder", 0755, 0700, 0755, 0644, 0600, false},
        {"an open folder in a closed home", 0700, 0777, 0777, 0666, 0666, false},
        {"only the log", 0755, 0700, 0700, 0600, 0644, false},
        {"nothing open", 0755, 0700, 0700, 0600, 0600, false},
    };
    // Others may pass through the folders above the home.
    ASSERT_EQ(::chmod(tmp.str().c_str(), 0755), 0);
    // Walks from the scratch folder's parent up to the root. Mask 011 is the group and other
    // execute bits, and without them in every folder above, others could not reach the data
    // folder, so the expectations would not hold.
    for (auto above = std::filesystem::path(tmp.str()).parent_path(); above != above.parent_path();
         above = above.parent_path()) {
        if ((modeOf(above.string()) & 011) == 0)
            GTEST_SKIP() << "the scratch folder lies in " << above << ", which others cannot pass";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder.
        std::filesystem::remove_all(data);
        ASSERT_TRUE(MakeDirs(data + "/config") && MakeDir(data + "/logs") && MakeDir(data + "/content"));
        writeFile(data + "/config/app.ini", "[init]\r\nuserpw=secret\r\n");
        writeFile(data + "/logs/qv.log", "log\n");
        ASSERT_EQ(::chmod((tmp.str() + "/home").c_str(), mode_t(c.home)), 0);
        ASSERT_EQ(::chmod((data + "/config").c_str(), mode_t(c.config)), 0);
        ASSERT_EQ(::chmod(data.c_str(), mode_t(c.folder)), 0);
        ASSERT_EQ(::chmod((data + "/content").c_str(), 0755), 0);
        ASSERT_EQ(::chmod((data + "/config/app.ini").c_str(), mode_t(c.settings)), 0);
        ASSERT_EQ(::chmod((data + "/logs/qv.log").c_str(), mode_t(c.log)), 0);
        InitFoldersFrom(sources);
        EXPECT_EQ(Dirs.Data, data);
        EXPECT_EQ(modeOf(data), 0700);
        EXPECT_EQ(modeOf(data + "/content"), 0700);
        EXPECT_EQ(modeOf(data + "/config"), 0700);
        EXPECT_EQ(modeOf(data + "/config/app.ini"), 0600);
        EXPECT_EQ(modeOf(data + "/logs/qv.log"), 0600);
        // Narrowing modes must not change the file's bytes.
        EXPECT_EQ(test::readFile(data + "/config/app.ini"), "[init]\r\nuserpw=secret\r\n");
        EXPECT_EQ(DataFolderNotice.Key, c.told ? "_app_error_data_folder_open" : "");
        EXPECT_EQ(DataFolderNotice.Path, c.told ? data : "");
        // The next start finds nothing to tell.
        InitFoldersFrom(sources);
        EXPECT_EQ(DataFolderNotice.Key, "");
    }
}

// A data folder of another user is neither read nor changed: this run keeps
// its data in its own temporary folder, and the user hears why.
TEST_F(InitFoldersTest, ADataFolderOfAnotherUserIsLeftAsItIs)
{
    // Running chown to another owner needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string data = tmp.str() + "/home/Nuvik.Vuvav";
    ASSERT_TRUE(MakeDirs(data + "/config"));
    writeFile(data + "/config/app.ini", "[init]\r\nusername=other\r\n");
    ASSERT_EQ(::chmod((data + "/config/app.ini").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    const uid_t other = 65534;
    for (const std::string& path : {data, data + "/config", data + "/config/app.ini"})
        ASSERT_EQ(::chown(path.c_str(), other, other), 0);

    const TTempFolderUse use = InitFoldersFrom(sources);
    EXPECT_EQ(DataFolderNotice.Key, "_app_error_data_folder_foreign");
    EXPECT_EQ(DataFolderNotice.Path, data);
    // The run's data goes to a data folder inside its own temporary folder instead.
    EXPECT_EQ(Dirs.Data, Dirs.Temp + "/data");
    EXPECT_EQ(Dirs.Logs, Dirs.Temp + "/data/logs");
    for (const char* sub : {"config", "logs", "cache", "developer", "content"})
        EXPECT_TRUE(PathIsDir(Dirs.Data + "/" + sub)) << sub;
    EXPECT_EQ(modeOf(Dirs.Data), 0700);
    // Untouched: its modes, its owner, its settings.
    EXPECT_EQ(modeOf(data), 0755);
    EXPECT_EQ(modeOf(data + "/config/app.ini"), 0644);
    struct stat info { };
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, other);
    EXPECT_EQ(test::readFile(data + "/config/app.ini"), "[init]\r\nusername=other\r\n");
    // No logs folder is created inside the other user's folder.
    EXPECT_FALSE(PathIsDir(data + "/logs"));
}

TEST_F(InitFoldersTest, EachInstanceHasATemporaryFolderOfItsOwn)
{
    struct Case {
        std::string instance, name;
    };
    // Characters other than letters, digits, '-', '.' and '_' become percent-encoded UTF-8 bytes:
    // '/' becomes %2F, a blank %20, and é %C3%A9. Encoding the slash stops "../x y" from reaching
    // the parent folder.
    const Case cases[] = {
        {"", "Nuvik.Vuvav-" + uid()},
        {"road-1.a_b", "Nuvik.Vuvav-" + uid() + "-road-1.a_b"},
        {"../x y", "Nuvik.Vuvav-" + uid() + "-..%2Fx%20y"}, // stays one path element
        {"é", "Nuvik.Vuvav-" + uid() + "-%C3%A9"},
    };
    for (const auto& c : cases) {
        sources.Instance = c.instance;
        const TTempFolderUse use = InitFoldersFrom(sources);
        EXPECT_EQ(Dirs.Temp, tmp.str() + "/systemp/" + c.name) << c.instance;
        EXPECT_TRUE(use.inUse() && PathIsDir(Dirs.Temp)) << c.instance;
    }
    // Encoded in full, 300 slashes would take 900 characters. The name must come out shorter than
    // 100 characters and contain no slash.
    const std::string longName = TempFolderName(std::string(300, '/'));
    EXPECT_LT(longName.size(), 100u) << longName;
    EXPECT_EQ(longName.find('/'), std::string::npos);

    // Portable: the installation's "temp", with the instance's name as well.
    ASSERT_TRUE(MakeDir(tmp.str() + "/P/data"));
    sources.Instance = "b";
    const TTempFolderUse portable = InitFoldersFrom(sources);
    // In portable mode the instance name is appended with a dash to the installation's temp
    // folder.
    EXPECT_EQ(Dirs.Temp, tmp.str() + "/P/temp-b");
    EXPECT_TRUE(portable.inUse());
}

TEST_F(InitFoldersTest, OnlyTheLastProcessUsingTheTemporaryFolderRemovesIt)
{
    // Two programs of one instance name (the single-instance check could not be
    // made) share the folder: the first to end leaves it to the other.
    TTempFolderUse first = InitFoldersFrom(sources);
    TTempFolderUse second = InitFoldersFrom(sources);
    ASSERT_TRUE(first.inUse() && second.inUse());
    writeFile(Dirs.Temp + "/download.zip", "x");
    // The first user ends while another still holds the folder, so it gets false and the file
    // stays.
    EXPECT_FALSE(first.EndAndRemove());
    EXPECT_TRUE(PathIsFile(Dirs.Temp + "/download.zip"));
    // The last user removes the folder and its content. A repeated end does nothing and returns
    // false.
    EXPECT_TRUE(second.EndAndRemove());
    EXPECT_FALSE(PathIsDir(Dirs.Temp));
    EXPECT_FALSE(second.EndAndRemove()) << "ended once";
}

TEST(Files, ExtractParentDir)
{
    // A trailing slash is ignored, the result keeps its own trailing slash, and a name with no
    // slash gives empty text.
    EXPECT_EQ(ExtractParentDir("/a/b/"), "/a/");
    EXPECT_EQ(ExtractParentDir("/a/b"), "/a/");
    EXPECT_EQ(ExtractParentDir("/a"), "/");
    EXPECT_EQ(ExtractParentDir("a"), "");
}

TEST(Files, PathTestsAndFolders)
{
    ScratchDir tmp;
    writeFile(tmp.str() + "/f", "x");
    EXPECT_TRUE(PathIsFile(tmp.str() + "/f"));
    EXPECT_FALSE(PathIsDir(tmp.str() + "/f"));
    EXPECT_TRUE(PathIsDir(tmp.str()));
    EXPECT_FALSE(PathIsFile(tmp.str()));
    EXPECT_FALSE(PathIsFile(tmp.str() + "/missing"));
    EXPECT_FALSE(PathIsFile(""));

    // A trailing slash is accepted, and an existing path counts as success.
    EXPECT_TRUE(MakeDirs(tmp.str() + "/x/y/z/"));
    EXPECT_TRUE(PathIsDir(tmp.str() + "/x/y/z"));
    EXPECT_TRUE(MakeDirs(tmp.str() + "/x/y/z")); // already there
    EXPECT_FALSE(MakeDir(tmp.str() + "/x"));     // one level, and only when missing
    EXPECT_TRUE(RemoveFile(tmp.str() + "/f"));
    // A second removal finds nothing and reports false.
    EXPECT_FALSE(RemoveFile(tmp.str() + "/f"));
}

TEST(Files, RemoveTreeRemovesNestedContentButNeverFollowsLinks)
{
    ScratchDir tmp;
    const std::string outside = tmp.str() + "/outside";
    ASSERT_TRUE(MakeDir(outside));
    writeFile(outside + "/keep.txt", "keep");

    const std::string tree = tmp.str() + "/tree";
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
    ASSERT_EQ(::symlink(outside.c_str(), (tmp.str() + "/linked-tree").c_str()), 0);
    // Both a linked tree and a missing path give false.
    EXPECT_FALSE(RemoveTree(tmp.str() + "/linked-tree"));
    EXPECT_TRUE(PathIsFile(outside + "/keep.txt"));
    EXPECT_FALSE(RemoveTree(tmp.str() + "/missing"));
}

TEST(Files, ReadTextLineSplitsAtEveryKindOfLineEnd)
{
    ScratchDir tmp;
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, bool>> lines;
    };
    // A line end may be \r\n, \n or \r. In the second case "\n\r" and "\r\r" each end a single
    // line, with no empty line between. The flag is true when a line end was found. The final
    // piece, even when empty, comes with false.
    const Case cases[] = {
        {"ab\r\ncd", {{"ab", true}, {"cd", false}}},
        {"a\nb\rc\n\rd\r\re", {{"a", true}, {"b", true}, {"c", true}, {"d", true}, {"e", false}}},
        {"x\n", {{"x", true}, {"", false}}},
        {"", {{"", false}}},
        // A line end right at a block border still counts as one.
        {std::string(4095, 'a') + "\r\nz", {{std::string(4095, 'a'), true}, {"z", false}}},
        {std::string(5000, 'b') + "\nz", {{std::string(5000, 'b'), true}, {"z", false}}},
    };
    for (const auto& c : cases) {
        writeFile(tmp.str() + "/lines", c.bytes);
        // The file is reopened for each case, so every case reads from the start.
        TFileHandle file = OpenFileShared(tmp.str() + "/lines", 0);
        ASSERT_TRUE(file.isOpen());
        for (const auto& [expected, found] : c.lines) {
            // Starting from non-empty text checks that ReadTextLine replaces the line rather than
            // appending to it.
            std::string line = "stale";
            EXPECT_EQ(ReadTextLine(file, line), found);
            EXPECT_EQ(line, expected);
        }
    }
    EXPECT_FALSE(OpenFileShared(tmp.str() + "/missing", 0).isOpen());
}
