// Writes small stored (uncompressed) zip archives byte by byte, so tests can build
// the hostile archives that ordinary tools refuse to make (links, "..", lying sizes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// The upper bits of unixMode give the entry's file type, as in stat modes.
struct ZipItem {
    std::string name;
    std::string data;
    std::uint32_t unixMode = 0100644; // S_IFREG | 0644; 0120777 makes a link
};

// This is the standard CRC-32 used by zip, computed bit by bit without a table. "0u - (crc & 1u)"
// is all ones when the low bit is set, so the polynomial is applied only then. The value starts at
// all ones and is inverted at the end, so crc32Of("") is 0.
inline std::uint32_t crc32Of(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the lowest byte first. For example, 0x0314 in two bytes gives 14 03.
inline void putLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// For each item, a local header and the uncompressed data are written in order. The matching
// central entries are collected separately and appended at the end, followed by the end record
// that points to them.
inline std::string makeZip(const std::vector<ZipItem>& items)
{
    std::string out;
    std::string central;
    for (const ZipItem& item : items) {
        // The central entry needs the offset where this item's local header begins.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32Of(item.data);
        const auto size = static_cast<std::uint32_t>(item.data.size());
        const auto nameSize = static_cast<std::uint32_t>(item.name.size());
        putLe(out, 0x04034b50, 4);
        putLe(out, 20, 2); // version needed
        putLe(out, 0, 2);  // flags
        putLe(out, 0, 2);  // stored
        putLe(out, 0, 4);  // time and date
        putLe(out, crc, 4);
        // Because the data is stored, the compressed and uncompressed sizes are the same number.
        putLe(out, size, 4);
        putLe(out, size, 4);
        putLe(out, nameSize, 2);
        putLe(out, 0, 2);
        out += item.name;
        out += item.data;

        putLe(central, 0x02014b50, 4);
        putLe(central, 0x0314, 2); // made by: Unix, 2.0
        putLe(central, 20, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 4);
        putLe(central, crc, 4);
        putLe(central, size, 4);
        putLe(central, size, 4);
        putLe(central, nameSize, 2);
        putLe(central, 0, 2); // extra
        putLe(central, 0, 2); // comment
        putLe(central, 0, 2); // disk
        putLe(central, 0, 2); // internal attributes
        // The mode goes into the high 16 bits of the external attributes. With the Unix "made by"
        // value, that is where extractors read the type and permissions.
        putLe(central, item.unixMode << 16, 4);
        putLe(central, offset, 4);
        central += item.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    // The entry counts are written in two bytes, so one archive fits at most 65535 items.
    putLe(out, static_cast<std::uint32_t>(items.size()), 2);
    putLe(out, static_cast<std::uint32_t>(items.size()), 2);
    putLe(out, static_cast<std::uint32_t>(central.size()), 4);
    putLe(out, centralOffset, 4);
    putLe(out, 0, 2);
    return out;
}

} // namespace qv::test
