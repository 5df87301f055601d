/*
 * Tests platform helpers: the two-letter language code taken from a locale string, with "en" for
 * C, POSIX, C.UTF-8 and empty; the program and user folder lookups; creating a private 0700 folder
 * while refusing symlinks, files and folders owned by someone else; and the check that accepts
 * http and https addresses in any case and refuses other schemes and forms with no scheme.
 */
#include "platform/folders.h"
#include "platform/launch.h"
#include "platform/system_language.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace qv;

TEST(SystemLanguage, TwoLetterCodeOfTheLocale)
{
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de"}, {"ru_RU", "ru"}, {"en_US.UTF-8", "en"}, {"uk_UA", "uk"}, {"C", "en"},
        {"POSIX", "en"},       {"", "en"},      {"C.UTF-8", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageCodeOfLocale(c.locale), c.code) << c.locale;
    // The system language depends on the environment, so only its length is checked.
    EXPECT_EQ(systemLanguage().size(), 2u);
}

TEST(Folders, ProgramAndUserFolders)
{
    const std::string exe = executableDir();
    // The test binary is built in tests/platform, which is where executableDir must point.
    EXPECT_TRUE(exe.ends_with("/tests/platform")) << exe;
    EXPECT_FALSE(userDataHome().ends_with("/"));
    EXPECT_FALSE(systemTempDir().empty());
    EXPECT_EQ(specialFolder(6), userDataHome());
    EXPECT_EQ(specialFolder(9), "");
    EXPECT_EQ(specialFolder(-1), "");
}

TEST(Folders, PrivateDirIsCreatedOrRefused)
{
    char pattern[] = "/tmp/qv-private-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string base = pattern;
    EXPECT_EQ(ensurePrivateDir(base + "/new"), PrivateDirResult::Ready);
    struct stat info { };
    ::stat((base + "/new").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::symlink((base + "/new").c_str(), (base + "/link").c_str()), 0);
    EXPECT_EQ(ensurePrivateDir(base + "/link"), PrivateDirResult::Refused);
    ASSERT_EQ(::close(::open((base + "/file").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    EXPECT_EQ(ensurePrivateDir(base + "/file"), PrivateDirResult::Refused);
    // A missing parent is not created, so the call fails rather than being refused.
    EXPECT_EQ(ensurePrivateDir(base + "/missing/deeper"), PrivateDirResult::Failed);
    // A folder that another user prepared is never taken over.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir((base + "/foreign").c_str(), 0700), 0);
        ASSERT_EQ(::chown((base + "/foreign").c_str(), 65534, 65534), 0);
        EXPECT_EQ(ensurePrivateDir(base + "/foreign"), PrivateDirResult::Refused);
    }
    // The shell removes the whole temporary tree, including the symlink and the file made above.
    std::system(("rm -rf '" + base + "'").c_str());
}

TEST(Launch, WebAddresses)
{
    EXPECT_TRUE(isWebAddress("https://example.org/path?q=1"));
    EXPECT_TRUE(isWebAddress("HTTP://EXAMPLE.ORG"));
    for (const char* refused :
         {"file:///etc/passwd", "javascript:x", "//example.org", "example.org", "http:/x", "data:text/html,x", ""})
        EXPECT_FALSE(isWebAddress(refused)) << refused;
}
