// The properties of this machine that its device identifier is computed from.
// They only have to stay the same on one machine and differ between machines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct TDeviceVolume {
    char Letter = '/';        // the mount point's first character ("/" for the root)
    std::uint32_t Serial = 0; // the file system's identity folded to 32 bits
};

struct TDeviceSources {
    // The machine's identity text (machine-id), without line break; "" when none.
    std::string MachineId;
    // Processor family and model; none when unknown.
    std::optional<std::array<std::uint32_t, 2>> Processor;
    // The hardware address of the first physical network adapter; none when there is none.
    std::optional<std::array<std::uint8_t, 6>> NetworkAddress;
    // The fixed (non-removable) file systems; here the root file system.
    std::vector<TDeviceVolume> Volumes;
};

// Reads the sources of this machine; a source that cannot be read stays empty.
TDeviceSources ReadDeviceSources();

// The parsers behind ReadDeviceSources, for tests.
std::optional<std::array<std::uint32_t, 2>> ParseCpuInfo(const std::string& cpuinfo);
std::optional<std::array<std::uint8_t, 6>> ParseHardwareAddress(const std::string& text);

} // namespace qv
