/*
 * Tests the packing helpers. Base64 is checked on its own. PackText compresses with zlib and
 * encodes the result as base64; UnpackText reverses this, makes every line end in CR LF, and
 * reports bad or oversized input as "err". The file also covers upper-case MD5/SHA-1 hex digests,
 * byte-order hex dumps and the stored-password cipher. UnzipTest builds archives byte by byte with
 * makeZip and extracts them into content/iface under a scratch root. It checks that refused or
 * damaged archives leave the target unchanged and leave no other entry under content.
 */
#include "core/packing.h"

#include "support/hostile_names.h"
#include "support/scratch_dir.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

namespace qv {
namespace {

using test::TempDir;
using test::ZipItem;

TEST(Base64, RfcVectorsRoundTrip)
{
    // These are the RFC 4648 vectors, plus a binary value. The binary value is built with an
    // explicit length of 3 so its NUL byte is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar"); // line breaks are skipped
}

TEST(Base64, ToStreamWritesNothingForNone)
{
    std::ostringstream none;
    // The literal word "none" stands for no data and writes zero bytes.
    Base64ToStream("none", none);
    EXPECT_EQ(none.str(), "");
    std::ostringstream bytes;
    Base64ToStream("Zm9v", bytes);
    EXPECT_EQ(bytes.str(), "foo");
}

TEST(PackText, ExactZlibThenBase64Form)
{
    // Exact strings pin the compressed form, so a change in zlib level or header would show up
    // here.
    EXPECT_EQ(PackText(""), "eJwDAAAAAAE=");
    EXPECT_EQ(PackText("a\nb"), "eJxL5EoCAAGcAM4=");
}

TEST(UnpackText, LinesEndWithCrLf)
{
    // Every bare LF or CR becomes CR LF, and a final CR LF is added when missing. "a\n\nb" keeps
    // its empty line. Text already in CR LF form comes back unchanged, and empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"line", "line\r\n"},
        {"", ""},
        {"\xd0\x9f\xd1\x91\xd1\x82\xd1\x80", "\xd0\x9f\xd1\x91\xd1\x82\xd1\x80\r\n"},
    };
    for (const auto& [text, unpacked] : cases)
        EXPECT_EQ(UnpackText(PackText(text)), unpacked) << text;
}

TEST(UnpackText, SpecialAndBadInput)
{
    // Empty input and the word "none" both mean "nothing" and give "", while anything that is not
    // valid base64 plus zlib gives "err".
    EXPECT_EQ(UnpackText(""), "");
    EXPECT_EQ(UnpackText("none"), "");
    EXPECT_EQ(UnpackText("not packed at all"), "err");
    EXPECT_EQ(UnpackText("!!!!"), "err");
    const std::string packed = PackText("some longer text to cut short");
    EXPECT_EQ(UnpackText(packed.substr(0, packed.size() / 2)), "err"); // truncated zlib stream
    // Line breaks inside the base64 text are skipped.
    EXPECT_EQ(UnpackText(packed.substr(0, 8) + "\r\n" + packed.substr(8)), "some longer text to cut short\r\n");
}

TEST(UnpackText, RefusesTextBeyondTheSizeLimit)
{
    const std::string big(1 << 20, 'x'); // a megabyte of one letter packs to about a kilobyte
    const std::string packed = PackText(big);
    EXPECT_LT(packed.size(), 4096u);
    // The unpacked megabyte is far over a limit of 1000, so the whole result is "err" rather than
    // a cut-off text.
    EXPECT_EQ(UnpackText(packed, 1000), "err");
    // A limit of 1048576 + 2 fits the megabyte plus the appended CR LF. The limit therefore counts
    // the text after that CR LF is added.
    EXPECT_EQ(UnpackText(packed, big.size() + 2).size(), big.size() + 2);
}

TEST(Digests, StandardVectorsInUpperCase)
{
    // These are the well-known vectors for the empty string and "abc", written in upper-case hex.
    EXPECT_EQ(MD5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(SHA1Hex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(BytesToHex, MemoryOrder)
{
    const std::uint32_t value = 0x12345678; // little-endian machine: lowest byte first
    // Bytes are listed in memory order, so 0x12345678 reads "78563412". The string overload also
    // uses upper case: "00FF0A".
    EXPECT_EQ(BytesToHex(&value, sizeof value), "78563412");
    EXPECT_EQ(BytesToHex(std::string("\x00\xff\x0a", 3)), "00FF0A");
}

TEST(StoredPassword, KnownAnswerOfExistingInstallations)
{
    // This fixed answer fails if either the cipher or DefaultPasswordPassPhrase changes.
    EXPECT_EQ(EncryptWithKey("secret", DefaultPasswordPassPhrase), "eXzWfy3m");
    EXPECT_EQ(DecryptWithKey("eXzWfy3m", DefaultPasswordPassPhrase), "secret");
    // Unpacking appends CR LF; the decryption ignores characters after the last group.
    EXPECT_EQ(DecryptWithKey("eXzWfy3m\r\n", DefaultPasswordPassPhrase), "secret");
    // EncryptPassword is EncryptWithKey with the default phrase followed by PackText;
    // DecryptPassword undoes both steps.
    EXPECT_EQ(EncryptPassword("secret"), PackText("eXzWfy3m"));
    EXPECT_EQ(DecryptPassword(PackText("eXzWfy3m")), "secret");
}

TEST(StoredPassword, RoundTripsAnyPassword)
{
    // The round trip covers the empty text, non-ASCII letters, blanks and a 26-character password.
    for (const std::string plain : {"", "a", "pässwörd with blanks", "0123456789abcdef0123456789"})
        EXPECT_EQ(DecryptPassword(EncryptPassword(plain)), plain) << plain;
    // The two-argument forms take the phrase explicitly.
    EXPECT_EQ(DecryptPassword(EncryptPassword("secret", "other phrase"), "other phrase"), "secret");
    EXPECT_NE(EncryptWithKey("secret", "other phrase"), "eXzWfy3m");
}

TEST(StoredPassword, DamagedInputGivesEmptyOrOtherText)
{
    // One character outside the base64 alphabet makes the whole result empty.
    EXPECT_EQ(DecryptWithKey("e*zWfy3m", DefaultPasswordPassPhrase), "");
    EXPECT_EQ(DecryptPassword("garbage"), ""); // "err" is no base64 group
    // A wrong phrase gives no error, only some other text.
    EXPECT_NE(DecryptWithKey("eXzWfy3m", "wrong phrase"), "secret");
}

// Builds archives in a scratch root and extracts them into root/content/iface. Each unzip call
// collects the reported messages afresh in m_errors.
class UnzipTest : public ::testing::Test {
protected:
    std::string archive(const std::vector<ZipItem>& items)
    {
        const auto path = root() / "archive.zip";
        test::writeFile(path, test::makeZip(items));
        return path.string();
    }
    bool unzip(const std::string& zip, const UnzipLimits& limits = {})
    {
        m_errors.clear();
        return UnzipFile(
            zip, target().string(), [this](const std::string& m) { m_errors.push_back(m); }, limits);
    }
    std::filesystem::path root() const { return m_dir.path(); }
    // The target is nested inside content, so any sibling of it there is something an extraction
    // left behind.
    std::filesystem::path target() const { return root() / "content" / "iface"; }
    // Nothing but the archive and the (possibly absent) target is left behind.
    std::size_t leftovers() const
    {
        std::size_t n = 0;
        // A missing content folder means nothing was left, so the count is zero.
        if (!std::filesystem::exists(root() / "content"))
            return n;
        for (const auto& entry : std::filesystem::directory_iterator(root() / "content"))
            n += entry.path() != target();
        return n;
    }

    TempDir m_dir;
    std::vector<std::string> m_errors;
};

TEST_F(UnzipTest, ExtractsFilesAndFoldersAndOverwrites)
{
    std::filesystem::create_directories(target() / "snd");
    test::writeFile(target() / "snd" / "a.ogg", "old");
    test::writeFile(target() / "keep.txt", "kept");
    // An entry with a trailing "/" and no data is a folder. An existing file with the same name is
    // replaced (a.ogg), and files not in the archive are kept (keep.txt).
    ASSERT_TRUE(unzip(archive({{"snd/", ""}, {"snd/a.ogg", "new"}, {"img/deep/b.bmp", "BM"}})));
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(test::readFile(target() / "snd" / "a.ogg"), "new");
    EXPECT_EQ(test::readFile(target() / "img" / "deep" / "b.bmp"), "BM");
    EXPECT_EQ(test::readFile(target() / "keep.txt"), "kept");
    EXPECT_EQ(leftovers(), 0u);
}

TEST_F(UnzipTest, CreatesMissingTarget)
{
    ASSERT_TRUE(unzip(archive({{"a.txt", "A"}})));
    EXPECT_EQ(test::readFile(target() / "a.txt"), "A");
}

TEST_F(UnzipTest, RefusesHostileEntriesAndWritesNothing)
{
    std::vector<std::vector<ZipItem>> hostile = {
        {{"link", "/etc/passwd", 0120777}},
        {{"fifo", "", 0010644}},
    };
    for (const auto& [name, why] : test::hostileNames()) {
        if (name.find('\0') == std::string::npos) // an archive's names end at a NUL
            hostile.push_back({{"ok.txt", "x"}, {name, "x"}});
    }
    for (const auto& items : hostile) {
        EXPECT_FALSE(unzip(archive(items))) << items.back().name;
        // Exactly one message is reported per refused archive, and the target folder is not even
        // created.
        EXPECT_EQ(m_errors.size(), 1u) << items.back().name;
        EXPECT_FALSE(std::filesystem::exists(target())) << items.back().name;
        EXPECT_FALSE(std::filesystem::exists(root() / "escape.txt"));
        EXPECT_FALSE(std::filesystem::exists(root() / "content" / "escape.txt"));
    }
}

TEST_F(UnzipTest, ReadsBackslashesAsFolderSeparators)
{
    // Backslashes, "./" and doubled separators are read the same way as parseOutsidePath reads
    // them.
    ASSERT_TRUE(unzip(archive({{"snd\\", ""}, {"snd\\a.ogg", "A"}, {"img\\deep\\b.bmp", "B"}, {"./c//d.txt", "D"}})));
    EXPECT_EQ(test::readFile(target() / "snd" / "a.ogg"), "A");
    EXPECT_EQ(test::readFile(target() / "img" / "deep" / "b.bmp"), "B");
    EXPECT_EQ(test::readFile(target() / "c" / "d.txt"), "D");
}

TEST_F(UnzipTest, CapsTheTotalSize)
{
    // Two entries of 600 bytes each make 1200 bytes in all.
    const std::string zip = archive({{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}});
    // The first limit of 1000 is below 1200, so the archive is refused. With a first limit of a
    // mebibyte and a second of 1, the two entries are still refused. With exactly 1200 and 2 they
    // pass, so both bounds are inclusive.
    EXPECT_FALSE(unzip(zip, UnzipLimits{1000, 100}));
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_EQ(leftovers(), 0u);
    EXPECT_FALSE(unzip(zip, UnzipLimits{1u << 20, 1}));
    EXPECT_TRUE(unzip(zip, UnzipLimits{1200, 2}));
}

TEST_F(UnzipTest, DamagedArchiveLeavesTargetAsItWas)
{
    std::filesystem::create_directories(target());
    test::writeFile(target() / "old.txt", "old");
    std::string bytes = test::makeZip({{"a.txt", "first"}, {"b.txt", "second"}});
    bytes[bytes.find("second")] = 'S'; // the stored CRC no longer matches
    test::writeFile(root() / "bad.zip", bytes);
    EXPECT_FALSE(unzip((root() / "bad.zip").string()));
    // a.txt has a correct CRC but is not extracted either. Only the damaged b.txt fails, so the
    // extraction is all or nothing, and old.txt survives.
    EXPECT_FALSE(std::filesystem::exists(target() / "a.txt"));
    EXPECT_EQ(test::readFile(target() / "old.txt"), "old");
    EXPECT_EQ(leftovers(), 0u);

    // A missing file and a file that is not a zip are both refused.
    EXPECT_FALSE(unzip((root() / "missing.zip").string()));
    test::writeFile(root() / "text.zip", "not a zip");
    EXPECT_FALSE(unzip((root() / "text.zip").string()));
}

TEST_F(UnzipTest, AConflictWithTheTargetIsFoundBeforeAnythingMoves)
{
    // A file of the target stands where the archive has a folder, and the other way round.
    std::filesystem::create_directories(target() / "img");
    test::writeFile(target() / "snd", "a file");
    test::writeFile(target() / "a.txt", "old");
    // In each archive the conflicting entry is third, after a.txt and b.txt and before z.txt. A
    // replaced a.txt, or a present b.txt or z.txt, would show that writing began before the
    // conflict was found.
    const std::vector<ZipItem> conflicts[] = {
        {{"a.txt", "new"}, {"b.txt", "new"}, {"snd/x.ogg", "x"}, {"z.txt", "new"}},
        {{"a.txt", "new"}, {"b.txt", "new"}, {"img", "a file"}, {"z.txt", "new"}},
    };
    for (const auto& items : conflicts) {
        EXPECT_FALSE(unzip(archive(items))) << items[2].name;
        EXPECT_EQ(test::readFile(target() / "a.txt"), "old") << items[2].name;
        EXPECT_FALSE(std::filesystem::exists(target() / "b.txt")) << items[2].name;
        EXPECT_FALSE(std::filesystem::exists(target() / "z.txt")) << items[2].name;
        EXPECT_EQ(test::readFile(target() / "snd"), "a file");
        EXPECT_TRUE(std::filesystem::is_directory(target() / "img"));
        EXPECT_EQ(leftovers(), 0u);
    }
}

TEST_F(UnzipTest, RefusesToFollowALinkInsideTheTarget)
{
    const TempDir outside;
    std::filesystem::create_directories(target());
    // The target's snd folder is a link to a folder outside.
    std::filesystem::create_directory_symlink(std::filesystem::path(outside.path()), target() / "snd");
    // Extracting snd/a.ogg through that link would have written into the outside folder.
    EXPECT_FALSE(unzip(archive({{"snd/a.ogg", "x"}})));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(outside.path()) / "a.ogg"));
}

TEST_F(UnzipTest, LogsWhenNoReporterIsGiven)
{
    // With no reporter given, only the false result is checked here.
    EXPECT_FALSE(UnzipFile((root() / "missing.zip").string(), target().string()));
}

} // namespace
} // namespace qv
