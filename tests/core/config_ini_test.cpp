#include "core/atomic_file.h"
#include "core/config_ini.h"
#include "core/config_manager.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

using test::readFile;
using test::writeFile;

class ConfigIniTest : public ::testing::Test {
protected:
    ConfigIniTest() { std::filesystem::create_directories(folder()); }
    std::unique_ptr<TConfigManager> manager(const std::string& name = "app")
    {
        auto config = std::make_unique<TConfigManager>(name);
        config->SetConfigFolder(folder().string());
        return config;
    }
    std::filesystem::path root() const { return m_dir.path(); }
    std::filesystem::path folder() const { return root() / "config"; }
    std::filesystem::path file() const { return folder() / "app.ini"; }

    // One parameter of every type, each with a default.
    static void registerAll(TConfigManager& config)
    {
        TConfigSection& s = config.Sections("init");
        s.RegisterLocalParam("b", cpBool, false);
        s.RegisterLocalParam("i", cpInt, 0);
        s.RegisterLocalParam("u", cpUint, 0u);
        s.RegisterLocalParam("f", cpFloat, 1.0);
        s.RegisterLocalParam("s", cpStr, std::string());
        s.RegisterLocalParam("e", cpEnum, 0).addEnums({"one", "two"});
        s.RegisterLocalParam("set", cpSet, 0u).addEnums({"a", "b", "c"});
        s.RegisterLocalParam("atdefault", cpInt, 9);
        s.RegisterRemoteParam("remote", cpInt, 0);
    }

    test::TempDir m_dir;
};

TEST_F(ConfigIniTest, SavesTheExactLayoutAndLoadsItBack)
{
    auto config = manager();
    registerAll(*config);
    TConfigSection& s = config->Sections("init");
    s.SetParam("b", true);
    s.SetParam("i", -5);
    s.SetParam("u", 4294967295u);
    s.SetParam("f", 0.2);
    s.SetParam("s", std::string("hello world"));
    s.SetParam("e", 1);
    s.SetParam("set", 5u);
    s.SetParam("remote", 3);
    config->Save();
    EXPECT_EQ(readFile(file()), "[init]\r\nb=1\r\ni=-5\r\nu=-1\r\nf=0.2\r\ns=hello world\r\ne=two\r\nset={a,c}\r\n");
    EXPECT_FALSE(s.FindParam("b")->IsChanged);
    EXPECT_TRUE(s.FindParam("remote")->IsChanged); // remote values are not stored here

    auto loaded = manager();
    registerAll(*loaded);
    loaded->Load();
    for (int i = 0; i < s.Count(); ++i) {
        const TConfigParam& param = s.Param(i);
        if (param.IsLocal) {
            EXPECT_EQ(loaded->Sections("init").GetParam(param.Name), param.Value()) << param.Name;
        }
    }
}

TEST_F(ConfigIniTest, FileAndFolderAreForTheUserOnly)
{
    auto config = manager();
    registerAll(*config);
    config->Sections("init").SetParam("i", 1);
    config->Save();
    struct stat info { };
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A configuration folder that Save creates is the user's only.
    std::filesystem::remove_all(folder());
    config->Save();
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ConfigIniTest, OnlyARegularFileOfSaneSizeIsRead)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }},
        {"too large", [](const auto& p) { writeFile(p, "[init]\r\ni=5\r\n" + std::string(9 << 20, ';')); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(file());
        c.make(file());
        auto config = manager();
        registerAll(*config);
        // Both refuse at once instead of waiting for a writer or reading without end.
        EXPECT_THROW(config->Load(), EConfigError) << c.what;
        EXPECT_EQ(std::get<std::int32_t>(config->Sections("init").GetParam("i")), 0) << c.what;
        EXPECT_THROW(config->Save(), EConfigError) << c.what;
    }
}

TEST_F(ConfigIniTest, DefaultsAreNotWrittenAndUnknownLinesAreKept)
{
    writeFile(file(), "; comment\r\n[Init]\r\nold=kept\r\ni=7\r\n\r\n[other]\r\nx = y\r\n");
    auto config = manager();
    registerAll(*config);
    config->Load();
    EXPECT_EQ(std::get<std::int32_t>(config->Sections("init").GetParam("i")), 7);
    config->Sections("init").SetParam("i", 0); // back to the default: the line goes
    config->Sections("init").SetParam("b", true);
    config->Save();
    EXPECT_EQ(readFile(file()), "; comment\r\n[Init]\r\nold=kept\r\nb=1\r\n\r\n[other]\r\nx = y\r\n");
}

TEST_F(ConfigIniTest, SavingKeepsTheStoredValueOfAParameterNeverLoaded)
{
    writeFile(file(), "[init]\r\nusername=anna\r\n");
    auto config = manager();
    config->Sections("init").RegisterLocalParam("i", cpInt, 0);
    config->Load();
    // Registered after the load and not changed: its default says nothing about the file.
    config->Sections("init").RegisterLocalParam("username", cpStr, std::string());
    config->Save();
    EXPECT_EQ(readFile(file()), "[init]\r\nusername=anna\r\n");
    config->Load();
    EXPECT_EQ(config->Sections("init").FindParam("username")->AsString(), "anna");
}

TEST_F(ConfigIniTest, LoadReadsOnceAndReloadsOnlyChangedParameters)
{
    writeFile(file(), "[init]\r\ni=1\r\ns=stored\r\n");
    auto config = manager();
    registerAll(*config);
    std::vector<std::string> fired;
    for (const char* name : {"i", "s", "b"})
        config->Sections("init").FindParam(name)->OnChanged = [&](TConfigParam& p, const TConfigValue&) {
            fired.push_back(p.Name);
        };
    config->Load();
    EXPECT_EQ(fired, (std::vector<std::string>{"i", "s"})); // b kept its value: no event
    TConfigSection& s = config->Sections("init");
    s.SetParam("i", 5);
    s.SetParam("s", std::string("unsaved"));
    fired.clear();
    s.FindParam("s")->IsChanged = false; // as if sent
    config->Load();
    EXPECT_EQ(std::get<std::int32_t>(s.GetParam("i")), 5);
    config->Load(true);
    EXPECT_EQ(std::get<std::int32_t>(s.GetParam("i")), 1); // changed: read again
    EXPECT_EQ(s.FindParam("s")->AsString(), "unsaved");    // not changed: not read again
    EXPECT_TRUE(s.FindParam("i")->IsChanged);              // reading leaves the flag alone
}

TEST_F(ConfigIniTest, UnreadableValuesGiveTheDefault)
{
    writeFile(file(), "[init]\r\nb=\r\ni=12x\r\nu=-1\r\nf=0,5\r\ne=missing\r\nset={b,x}\r\natdefault=99999999999\r\n");
    auto config = manager();
    registerAll(*config);
    config->Sections("init").SetParam("b", true);
    config->Load();
    const TConfigSection& s = config->Sections("init");
    EXPECT_EQ(s.GetParam("b"), TConfigValue(false));
    EXPECT_EQ(s.GetParam("i"), TConfigValue(std::int32_t{0}));
    EXPECT_EQ(s.GetParam("u"), TConfigValue(std::uint32_t{4294967295u}));
    EXPECT_EQ(s.GetParam("f"), TConfigValue(1.0));
    EXPECT_EQ(s.GetParam("e"), TConfigValue(std::int32_t{0}));
    EXPECT_EQ(s.GetParam("set"), TConfigValue(std::uint32_t{2}));
    EXPECT_EQ(s.GetParam("atdefault"), TConfigValue(std::int32_t{9}));
}

TEST_F(ConfigIniTest, StringsThatWouldBreakTheFileRoundTrip)
{
    const std::string values[] = {
        "two\r\nlines", "[section]\nkey=value", "  blanks around  ", "\"quoted\"", "back\\slash \"q\"", "tab\tand\x01",
    };
    for (const std::string& value : values) {
        auto config = manager();
        registerAll(*config);
        config->Sections("init").SetParam("s", value);
        config->Sections("init").SetParam("i", 3);
        config->Save();
        auto loaded = manager();
        registerAll(*loaded);
        loaded->Load();
        EXPECT_EQ(loaded->Sections("init").FindParam("s")->AsString(), value);
        EXPECT_EQ(std::get<std::int32_t>(loaded->Sections("init").GetParam("i")), 3) << value;
        EXPECT_FALSE(loaded->SectionExists("section"));
    }
    // Plain values stay plain, old files with a quoted value read as the inner text.
    EXPECT_EQ(IniDocument::EncodeValue("C:\\path\\x"), "C:\\path\\x");
    EXPECT_EQ(IniDocument::DecodeValue("\"abc\""), "abc");
}

TEST_F(ConfigIniTest, NamesThatAFileCannotHoldAreSkipped)
{
    auto config = manager();
    config->Sections("ok").RegisterLocalParam("a=b", cpInt, 0).SetValue(1);
    config->Sections("bad]").RegisterLocalParam("x", cpInt, 0).SetValue(1);
    config->Sections("ok").RegisterLocalParam("fine", cpInt, 0).SetValue(2);
    config->Save();
    EXPECT_EQ(readFile(file()), "[ok]\r\nfine=2\r\n");
}

TEST_F(ConfigIniTest, ManagerNameMustBeAPlainFileName)
{
    for (const std::string name : {"", "../app", "a/b", "a\\b", ".hidden", "x\ny"}) {
        auto config = manager(name);
        try {
            config->Save();
            FAIL() << name;
        } catch (const EConfigError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid configuration name: " + name);
        }
        EXPECT_THROW(config->Load(), EConfigError);
    }
    EXPECT_FALSE(std::filesystem::exists(root() / "app.ini"));
    EXPECT_NO_THROW(manager("tgam_durak-2.0")->Save());
}

TEST_F(ConfigIniTest, FailedRenameLeavesTheOldFileAndNoTemporary)
{
    writeFile(file(), "old");
    const RenameStep failing = [](const std::filesystem::path&, const std::filesystem::path&) {
        throw std::runtime_error("simulated crash before the rename");
    };
    EXPECT_THROW(WriteFileAtomically(file(), "new content", failing), std::runtime_error);
    EXPECT_EQ(readFile(file()), "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder()))
        ++entries;
    EXPECT_EQ(entries, 1);
    WriteFileAtomically(file(), "new content");
    EXPECT_EQ(readFile(file()), "new content");
}

// A disk that takes no more bytes (here: a file size limit of a few bytes, in a
// child process): the save fails as a settings-file error and leaves what was
// there, no file at the first start, the old file later, and no temporary.
TEST_F(ConfigIniTest, AFullDiskLeavesTheOldStateAndSaysSo)
{
    for (const bool firstStart : {true, false}) {
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        if (!firstStart)
            writeFile(file(), "[init]\r\ni=1\r\n");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8, 8};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                auto config = manager();
                registerAll(*config);
                // A first start saves its defaults before the real settings:
                // that leaves no empty file that the next start would take.
                config->Save();
                config->Sections("init").SetParam("s", std::string(100, 'x'));
                config->Save();
            } catch (const EConfigFileError&) {
                ::_exit(0);
            } catch (...) { }
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail as a file error";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, firstStart ? std::vector<std::string>{} : std::vector<std::string>{"app.ini"});
        if (!firstStart) {
            EXPECT_EQ(readFile(file()), "[init]\r\ni=1\r\n");
        }
    }
}

TEST_F(ConfigIniTest, NothingToKeepWritesNoNewFile)
{
    auto config = manager();
    registerAll(*config);
    config->Sections("init").SetParam("i", 3);
    config->Sections("init").SetParam("i", 0);
    config->Save();
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_FALSE(config->Sections("init").FindParam("i")->IsChanged);
    config->Sections("init").SetParam("i", 3);
    config->Save();
    EXPECT_EQ(readFile(file()), "[init]\r\ni=3\r\n");
    // An existing file follows the values back to the defaults.
    config->Sections("init").SetParam("i", 0);
    config->Save();
    EXPECT_EQ(readFile(file()), "[init]\r\n");
}

// A file with no line a settings file holds is refused as a whole, with a
// file error (the caller tells the user); one that has good lines is read.
TEST_F(ConfigIniTest, AFileOfJunkIsRefusedAndKeptButOddLinesAmongGoodOnesAreNot)
{
    const std::string good = "[init]\r\ni=5\r\n";
    struct Case {
        const char* what;
        std::string content;
        bool refused;
    };
    const Case cases[] = {
        {"binary junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0=\xff\xfe[x]\n\x90\x91=\x92",
                     21),
         true},
        {"zeros left by a crash", std::string(4096, '\0'), true},
        {"UTF-16",
         std::string("[\0i\0n\0i\0t\0]\0\r\0\n\0i\0=\0"
                     "5\0",
                     22),
         true},
        {"Latin-1 only", "caf\xe9 cr\xe8me\r\n\xe0 la carte", true},
        {"words without settings", "hello world\r\nthis is no settings file\r\n", true},
        {"empty", "", false},
        {"blank lines and comments", "\r\n; kept\r\n", false},
        {"odd lines among good ones", "garbage line\r\n\xff\xfe\r\n" + good + "\0\0\0\r\n", false},
    };
    for (const Case& c : cases) {
        writeFile(file(), c.content);
        auto config = manager();
        registerAll(*config);
        if (c.refused) {
            EXPECT_THROW(config->Load(), EConfigFileError) << c.what;
            EXPECT_EQ(config->Sections("init").FindParam("i")->AsInt(), 0) << c.what;
            // Saving keeps every byte that was there and adds the settings.
            config->Sections("init").SetParam("i", 7);
            config->Save();
            const std::string saved = readFile(file());
            EXPECT_TRUE(saved.find("[init]\r\ni=7\r\n") != std::string::npos) << c.what;
            for (char byte : c.content)
                EXPECT_NE(saved.find(byte), std::string::npos) << c.what;
            auto again = manager();
            registerAll(*again);
            EXPECT_NO_THROW(again->Load()) << c.what;
            EXPECT_EQ(again->Sections("init").FindParam("i")->AsInt(), 7) << c.what;
        } else {
            EXPECT_NO_THROW(config->Load()) << c.what;
            EXPECT_EQ(config->Sections("init").FindParam("i")->AsInt(),
                      c.content.find(good) != std::string::npos ? 5 : 0)
                << c.what;
        }
    }
}

// A writer killed at an arbitrary moment leaves either the old or the new file.
TEST_F(ConfigIniTest, WriterKilledMidSaveLeavesACompleteFile)
{
    const std::string first(200000, 'a');
    const std::string second(300000, 'b');
    for (int round = 0; round < 4; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            try {
                auto config = manager();
                TConfigParam& s = config->Sections("init").RegisterLocalParam("s", cpStr, std::string());
                for (int i = 0;; ++i) {
                    s.SetValue(i % 2 ? second : first);
                    config->Save();
                    if (i == round)
                        (void)!::write(ready[1], "x", 1);
                }
            } catch (...) { }
            ::_exit(1);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);

        auto config = manager();
        TConfigParam& s = config->Sections("init").RegisterLocalParam("s", cpStr, std::string());
        config->Load();
        EXPECT_TRUE(s.AsString() == first || s.AsString() == second) << "round " << round;
    }
}

} // namespace
} // namespace qv
