/*
 * Checks the device identifier: a 32-character uppercase hex string made of four 8-character
 * parts, each the hash of one source set, so changing one source changes only its own part.
 * sampleSources gives fixed inputs, so identifiers can be compared across calls, and parts are
 * compared by offset (part × 8). The last test checks the parsers that read processor fields and
 * hardware addresses from text.
 */
#include "core/device_id.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {
namespace {

// Built anew on each call, so a case can change its own copy while the base identifier comes from
// untouched sources.
TDeviceSources sampleSources()
{
    TDeviceSources sources;
    sources.MachineId = "0123456789abcdef0123456789abcdef";
    sources.Processor = std::array<std::uint32_t, 2>{6, 158};
    sources.NetworkAddress = std::array<std::uint8_t, 6>{0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
    sources.Volumes = {{'/', 0xDEADBEEF}};
    return sources;
}

// An empty string also passes, because find_first_not_of then finds nothing and returns npos.
bool isUpperHex(const std::string& id)
{
    return id.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(DeviceId, FormatAndStability)
{
    const std::string id = GetDeviceIdFrom(sampleSources());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(isUpperHex(id));
    EXPECT_EQ(GetDeviceIdFrom(sampleSources()), id);
    // The parts are the hashes of the source sets 8, 4, 2 and 1, lowest byte first.
    const std::uint32_t volumes = MachineHash(MachineSourceVolumes, sampleSources());
    // Eight hex digits plus the terminating zero.
    char first[9];
    // The lowest byte is printed first, so a hash of 0x12345678 gives "78563412", matching the
    // first part of the identifier.
    std::snprintf(first, sizeof first, "%02X%02X%02X%02X", volumes & 0xFF, (volumes >> 8) & 0xFF,
                  (volumes >> 16) & 0xFF, volumes >> 24);
    EXPECT_EQ(id.substr(0, 8), first);
}

TEST(DeviceId, EachSourceChangesOnlyItsOwnPart)
{
    const std::string base = GetDeviceIdFrom(sampleSources());
    // Each case names the part its change must affect; part 3, for example, is compared at offset
    // 24.
    const struct {
        int part; // 0 volumes, 1 network, 2 processor, 3 identity
        void (*change)(TDeviceSources&);
    } cases[] = {
        {0, [](TDeviceSources& s) { s.Volumes[0].Serial ^= 1; }},
        {1, [](TDeviceSources& s) { (*s.NetworkAddress)[5] ^= 1; }},
        {2, [](TDeviceSources& s) { (*s.Processor)[1] += 1; }},
        {3, [](TDeviceSources& s) { s.MachineId[0] = 'f'; }},
    };
    for (const auto& c : cases) {
        TDeviceSources changed = sampleSources();
        c.change(changed);
        const std::string id = GetDeviceIdFrom(changed);
        // The other three parts must equal those of the base identifier, which shows that each
        // part depends on its own source only.
        for (int part = 0; part < 4; ++part) {
            const auto at = static_cast<std::size_t>(part * 8);
            if (part == c.part)
                EXPECT_NE(id.substr(at, 8), base.substr(at, 8)) << c.part;
            else
                EXPECT_EQ(id.substr(at, 8), base.substr(at, 8)) << c.part;
        }
    }
}

TEST(DeviceId, EmptySourcesStillGiveAnIdentifier)
{
    // Default-constructed sources, with no value set, must still give the full format.
    const std::string id = GetDeviceIdFrom(TDeviceSources{});
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(isUpperHex(id));
    std::set<std::uint32_t> distinct;
    // The five texts must give five different hashes, so the identity hash depends on order ("ab"
    // against "ba") and on repetition ("aa"), not only on which letters occur.
    for (const std::string text : {"a", "b", "ab", "ba", "aa"}) {
        TDeviceSources sources;
        sources.MachineId = text;
        distinct.insert(MachineHash(MachineSourceIdentity, sources));
    }
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(DeviceId, ThisMachineGivesTheSameIdentifierTwice)
{
    // Reads the real machine. Values differ from host to host, so only the length and
    // repeatability are checked.
    const std::string id = GetDeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(GetDeviceId(), id);
}

TEST(DeviceSources, Parsers)
{
    EXPECT_EQ(ParseCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                           "model name\t: Some CPU\n"),
              (std::array<std::uint32_t, 2>{6, 158}));
    EXPECT_FALSE(ParseCpuInfo("processor : 0\nBogoMIPS : 50.00\n").has_value());
    EXPECT_EQ(ParseHardwareAddress("52:54:00:12:34:ab"),
              (std::array<std::uint8_t, 6>{0x52, 0x54, 0x00, 0x12, 0x34, 0xAB}));
    // An all-zero address, five groups, dashes as separators, a three-digit group and empty text
    // are all rejected.
    for (const std::string bad : {"00:00:00:00:00:00", "52:54:00:12:34", "52-54-00-12-34-56", "52:54:00:12:34:567", ""})
        EXPECT_FALSE(ParseHardwareAddress(bad).has_value()) << bad;
}

} // namespace
} // namespace qv
