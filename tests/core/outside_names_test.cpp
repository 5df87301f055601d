/*
 * Tests the checks applied to names that come from outside. Every hostile name must be refused by
 * parseOutsidePath, outsideChildPath, isPlainName and PrepareScriptFile, and nothing may be
 * created on disk. parseOutsidePath accepts "/" or "\" as separators, and a trailing separator
 * marks a folder. isPlainName accepts a single simple element up to MaxPlainNameLength.
 * resolvesBelow follows links and refuses any target outside the folder.
 */
#include "core/funcs_system.h"
#include "core/outside_names.h"

#include "support/hostile_names.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(OutsideNames, HostileNamesAreRefusedEverywhere)
{
    test::ScratchDir tmp;
    for (const auto& [name, why] : test::hostileNames()) {
        EXPECT_FALSE(parseOutsidePath(name)) << why;
        EXPECT_FALSE(outsideChildPath(tmp.path(), name)) << why;
        EXPECT_FALSE(isPlainName(name)) << why;
        // PrepareScriptFile signals refusal with an empty string.
        EXPECT_EQ(PrepareScriptFile(tmp.str(), name), "") << why;
    }
    // No refused name may have left a file or folder behind in the scratch folder.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(OutsideNames, PathsAreReadWithEitherSeparator)
{
    struct Case {
        const char* name;
        const char* joined;
        bool folder;
    };
    // "./snd//a.ogg" loses the "." and the doubled separator and joins to "snd/a.ogg". "snd\sub\"
    // becomes "snd/sub" with folder set. Names starting with a dot, and ".." inside a name, are
    // accepted as path elements here.
    for (const auto& c :
         {Case{"a.ogg", "a.ogg", false}, Case{"snd/a.ogg", "snd/a.ogg", false}, Case{"snd\\a.ogg", "snd/a.ogg", false},
          Case{"./snd//a.ogg", "snd/a.ogg", false}, Case{"snd/", "snd", true}, Case{"snd\\sub\\", "snd/sub", true},
          Case{".hidden", ".hidden", false}, Case{"a..b", "a..b", false},
          Case{"\xc3\xa9t\xc3\xa9.ogg", "\xc3\xa9t\xc3\xa9.ogg", false}}) {
        const auto path = parseOutsidePath(c.name);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(path->joined(), c.joined);
        EXPECT_EQ(path->folder, c.folder) << c.name;
    }
    // Two elements of 255 bytes each, 511 bytes with the separator, are still accepted.
    EXPECT_TRUE(parseOutsidePath(std::string(255, 'a') + "/" + std::string(255, 'b')));
}

TEST(OutsideNames, PlainNamesAreOneSimpleElement)
{
    for (const char* good : {"main.pas", "dlgs_chat", "a-b.c", "Click.OGG"})
        EXPECT_TRUE(isPlainName(good)) << good;
    // A leading dot, either separator, a blank or a non-ASCII byte each make a name not plain.
    for (const char* bad : {".hsh", "a/b", "a\\b", "a b", "\xc3\xa9"})
        EXPECT_FALSE(isPlainName(bad)) << bad;
    // The bound is inclusive: exactly MaxPlainNameLength passes, and one more byte fails.
    EXPECT_TRUE(isPlainName(std::string(MaxPlainNameLength, 'a')));
    EXPECT_FALSE(isPlainName(std::string(MaxPlainNameLength + 1, 'a')));
}

TEST(OutsideNames, LinksMayNotLeadOutOfTheirFolder)
{
    test::ScratchDir tmp;
    const auto inside = tmp.path() / "inside";
    test::writeFile(inside / "own.txt", "x");
    test::writeFile(tmp.path() / "outside.txt", "x");
    std::filesystem::create_symlink(tmp.path() / "outside.txt", inside / "link.txt");
    EXPECT_TRUE(resolvesBelow(inside / "own.txt", inside));
    // The link's own path is inside the folder, but its target is not, so the link is refused.
    EXPECT_FALSE(resolvesBelow(inside / "link.txt", inside));
    // A name that does not exist cannot be resolved and is refused too.
    EXPECT_FALSE(resolvesBelow(inside / "missing.txt", inside));
}

} // namespace
} // namespace qv
