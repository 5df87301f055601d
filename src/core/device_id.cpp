/*
 * Derives the machine identifier from device sources with a small fixed hash. MachineHash feeds
 * the chosen sources into a TMachineHash in a fixed order: the identity text followed by a zero,
 * two processor words, the network address bytes, and then each volume. Final then pads the last
 * block, stirs the whole pool and returns four pool bytes as a word. GetDeviceIdFrom joins four
 * such hashes as hex, and GetDeviceId turns any exception into an empty identifier.
 */
#include "core/device_id.h"

#include "core/packing.h"

#include <bit>
#include <cstring>

namespace qv {

namespace {

constexpr std::array<std::uint32_t, 4> StartState = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au};
constexpr std::array<std::uint8_t, 8> Padding = {0x80, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0xA5, 0x0F};
// Which two state words take part in mixing each pool pair.
constexpr std::array<std::array<int, 2>, 4> PairWords = {{{0, 2}, {1, 3}, {2, 1}, {3, 0}}};

std::uint32_t load32(const std::uint8_t* bytes)
{
    // Reads four bytes lowest first, so the result is the same on any host byte order; store32
    // writes the same layout back.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
           | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void store32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Four rounds of additions, XORs and rotations over the state and two input words.
void rounds(std::array<std::uint32_t, 4>& s, std::uint32_t x, std::uint32_t y)
{
    for (int round = 0; round < 4; ++round) {
        s[0] += x ^ std::rotl(s[3], 5);
        s[1] ^= s[0] + std::rotl(y, 11);
        s[2] += std::rotl(s[1], 17) ^ x;
        s[3] ^= s[2] + std::rotl(s[0], 23) + y;
        x = std::rotl(x, 7) + s[1];
        y = std::rotl(y, 13) ^ s[2];
    }
}

} // namespace

TMachineHash::TMachineHash()
    : m_state(StartState)
{
    // A fixed permutation of the byte values.
    for (std::size_t i = 0; i < m_pool.size(); ++i)
        m_pool[i] = static_cast<std::uint8_t>((i * 167 + 13) & 0xFF);
}

void TMachineHash::Update(const void* bytes, std::size_t n)
{
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        // Every input byte goes two ways: it is XORed into the pool at a position that wraps after
        // 256 bytes, and it is appended to the 8-byte block, which is mixed into the state each
        // time it fills.
        m_pool[m_poolPos] ^= data[i];
        m_poolPos = (m_poolPos + 1) % m_pool.size();
        m_block[m_blockFill++] = data[i];
        if (m_blockFill == m_block.size())
            mixBlock();
    }
}

void TMachineHash::mixBlock()
{
    rounds(m_state, load32(m_block.data()), load32(m_block.data() + 4));
    // Emptying the block keeps m_blockFill between 0 and 7 between calls, which the padding in
    // Final relies on.
    m_blockFill = 0;
}

void TMachineHash::mixPair(std::size_t pair)
{
    std::uint8_t* bytes = m_pool.data() + pair * 8;
    // pair runs from 0 to 31, and pair % 4 picks the state words, so pairs 0, 4, 8 and so on use
    // words 0 and 2.
    const auto& words = PairWords[pair % PairWords.size()];
    std::uint32_t x = load32(bytes) ^ m_state[static_cast<std::size_t>(words[0])];
    std::uint32_t y = load32(bytes + 4) ^ m_state[static_cast<std::size_t>(words[1])];
    rounds(m_state, x, y);
    // The mixed words go back into the pool, and m_state stays changed, so each later pair starts
    // from the state left by the earlier ones.
    store32(bytes, x ^ m_state[0] ^ m_state[2]);
    store32(bytes + 4, y ^ m_state[1] ^ m_state[3]);
}

std::uint32_t TMachineHash::Final()
{
    // Padding starts at the current fill: with 3 bytes waiting, Padding[3] to Padding[7] complete
    // the block, and with none waiting all eight padding bytes form a block of their own.
    while (m_blockFill < m_block.size()) {
        m_block[m_blockFill] = Padding[m_blockFill];
        ++m_blockFill;
    }
    mixBlock();
    for (std::size_t pair = 0; pair < m_pool.size() / 8; ++pair)
        mixPair(pair);
    return load32(m_pool.data());
}

std::uint32_t MachineHash(int flags, const TDeviceSources& sources)
{
    TMachineHash hash;
    if (flags & MachineSourceIdentity && !sources.MachineId.empty()) {
        // The text with its terminating zero, at most 1024 bytes.
        const std::size_t n = std::min<std::size_t>(sources.MachineId.size(), 1023);
        hash.Update(sources.MachineId.data(), n);
        const std::uint8_t zero = 0;
        hash.Update(&zero, 1);
    }
    if (flags & MachineSourceProcessor && sources.Processor) {
        std::uint8_t bytes[8];
        store32(bytes, (*sources.Processor)[0]);
        store32(bytes + 4, (*sources.Processor)[1]);
        hash.Update(bytes, sizeof bytes);
    }
    if (flags & MachineSourceNetwork && sources.NetworkAddress)
        hash.Update(sources.NetworkAddress->data(), sources.NetworkAddress->size());
    if (flags & MachineSourceVolumes) {
        for (const TDeviceVolume& volume : sources.Volumes) {
            std::uint8_t bytes[5];
            // Each volume adds five bytes, the letter narrowed to one byte and then the serial
            // lowest byte first, so the order of the volumes changes the hash.
            bytes[0] = static_cast<std::uint8_t>(volume.Letter);
            store32(bytes + 1, volume.Serial);
            hash.Update(bytes, sizeof bytes);
        }
    }
    return hash.Final();
}

std::string GetDeviceIdFrom(const TDeviceSources& sources)
{
    std::string id;
    for (int flags : {MachineSourceVolumes, MachineSourceNetwork, MachineSourceProcessor, MachineSourceIdentity}) {
        std::uint8_t bytes[4];
        store32(bytes, MachineHash(flags, sources));
        id += BytesToHex(bytes, sizeof bytes);
    }
    return id;
}

std::string GetDeviceId()
{
    try {
        return GetDeviceIdFrom(ReadDeviceSources());
    } catch (...) {
        return {};
    }
}

} // namespace qv
