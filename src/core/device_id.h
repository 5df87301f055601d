// The identifier of this computer that the service receives with the first request
// of a session: 32 upper-case hexadecimal digits, four 32-bit machine hashes (source
// sets 8, 4, 2 and 1), each as its bytes lowest first. Computed, never stored.
#pragma once

#include "platform/device_sources.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// Source flags of MachineHash.
inline constexpr int MachineSourceIdentity = 1;
inline constexpr int MachineSourceProcessor = 2;
inline constexpr int MachineSourceNetwork = 4;
inline constexpr int MachineSourceVolumes = 8;

// A small fixed hash: a 256-byte pool, four state words and an 8-byte block.
class TMachineHash {
public:
    TMachineHash();
    void Update(const void* bytes, std::size_t n);
    std::uint32_t Final();

private:
    void mixBlock();
    void mixPair(std::size_t pair);

    std::array<std::uint8_t, 256> m_pool{};
    std::array<std::uint32_t, 4> m_state{};
    std::array<std::uint8_t, 8> m_block{};
    std::size_t m_blockFill = 0;
    std::size_t m_poolPos = 0;
};

std::uint32_t MachineHash(int flags, const TDeviceSources& sources);
std::string GetDeviceIdFrom(const TDeviceSources& sources);
// The identifier of this machine; "" when it cannot be computed.
std::string GetDeviceId();

} // namespace qv
