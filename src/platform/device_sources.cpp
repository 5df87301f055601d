/*
 * Collects device sources from Linux system files: the machine id, the processor's family and
 * model, one network adapter's hardware address and the root file system's id. Each source is read
 * on its own, and a missing or unreadable file leaves that source empty or unset rather than
 * failing.
 */
#include "platform/device_sources.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string readSmallFile(const fs::path& path)
{
    // At most 4096 bytes are kept; a file that cannot be opened reads as an empty string, since
    // gcount is then 0.
    std::ifstream in(path, std::ios::binary);
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

std::optional<std::uint32_t> cpuField(const std::string& line, std::string_view name)
{
    if (!line.starts_with(name))
        return std::nullopt;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    if (start == std::string::npos)
        return std::nullopt;
    std::uint32_t value = 0;
    // Digits are read up to the first non-digit, so "cpu family\t: 6" gives 6; a value with no
    // digits gives nullopt.
    const auto result = std::from_chars(line.data() + start, line.data() + line.size(), value);
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// Adapters backed by a device (not bridges, tunnels or containers' virtual pairs)
// come first; among equals the name decides, so the choice is stable.
std::optional<std::array<std::uint8_t, 6>> firstAdapterAddress()
{
    std::error_code error;
    std::vector<std::pair<bool, fs::path>> adapters;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", error)) {
        if (entry.path().filename() == "lo")
            continue;
        // The flag is true for adapters without a device link, so sorting puts device-backed
        // adapters first and then orders by path.
        adapters.emplace_back(!fs::exists(entry.path() / "device", error), entry.path());
    }
    std::sort(adapters.begin(), adapters.end());
    for (const auto& adapter : adapters) {
        if (auto address = ParseHardwareAddress(firstLine(readSmallFile(adapter.second / "address"))))
            return address;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<std::uint32_t, 2>> ParseCpuInfo(const std::string& cpuinfo)
{
    std::istringstream lines(cpuinfo);
    std::optional<std::uint32_t> family;
    std::optional<std::uint32_t> model;
    for (std::string line; std::getline(lines, line) && !(family && model);) {
        if (!family)
            family = cpuField(line, "cpu family");
        // Lines starting with "model name" would also match "model", so they are skipped; the loop
        // ends once both fields are found.
        if (!model && !line.starts_with("model name"))
            model = cpuField(line, "model");
    }
    if (!family && !model)
        return std::nullopt;
    // There is no result only when neither field is found; a missing one becomes 0.
    return std::array<std::uint32_t, 2>{family.value_or(0), model.value_or(0)};
}

std::optional<std::array<std::uint8_t, 6>> ParseHardwareAddress(const std::string& text)
{
    std::array<std::uint8_t, 6> bytes{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && (pos >= text.size() || text[pos++] != ':'))
            return std::nullopt;
        const auto result =
            std::from_chars(text.data() + pos, text.data() + std::min(pos + 2, text.size()), bytes[i], 16);
        // Each byte must be exactly two hex digits: "0:1a:..." fails because the parse ends one
        // character short.
        if (result.ec != std::errc() || result.ptr != text.data() + pos + 2)
            return std::nullopt;
        pos += 2;
    }
    // Trailing text after the sixth byte, and an address of only zero bytes, are refused.
    if (pos != text.size() || std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return bytes;
}

TDeviceSources ReadDeviceSources()
{
    TDeviceSources sources;
    // The first file with a non-empty first line wins; with neither, MachineId stays empty.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        sources.MachineId = firstLine(readSmallFile(path));
        if (!sources.MachineId.empty())
            break;
    }
    sources.Processor = ParseCpuInfo(readSmallFile("/proc/cpuinfo"));
    sources.NetworkAddress = firstAdapterAddress();
    struct statvfs root { };
    if (::statvfs("/", &root) == 0) {
        const auto fsid = static_cast<std::uint64_t>(root.f_fsid);
        // The 64-bit id is folded into 32 bits by XORing its halves: 0x0000000100000002 gives 3.
        sources.Volumes.push_back({'/', static_cast<std::uint32_t>(fsid ^ (fsid >> 32))});
    }
    return sources;
}

} // namespace qv
