// Packed texts (request bodies, cached files, the stored password) from the network
// or disk: any bytes unpack to text or "err" within the size cap, never crash; what
// is packed, encoded or enciphered reads back.
#include "core/packing.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t UnpackCap = 1024 * 1024;

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qv::fuzz::check;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string unpacked = qv::UnpackText(bytes, UnpackCap);
    check(unpacked.size() <= UnpackCap * 2 + 2, "unpacked text within the cap (CR LF doubles at most)");
    qv::DecryptWithKey(bytes, "key");
    qv::DecryptPassword(bytes);

    check(qv::Base64Decode(qv::Base64Encode(bytes)) == bytes, "base64 round trip");

    const std::string once = qv::UnpackText(qv::PackText(bytes), UnpackCap);
    if (bytes.empty()) {
        check(once.empty(), "empty text packs to empty");
    } else {
        check(once != "err" || bytes == "err", "packed text unpacks");
        if (!hasLineBreak(bytes))
            check(once == std::string(bytes) + "\r\n", "single line unpacks with CR LF");
        check(qv::UnpackText(qv::PackText(once), UnpackCap) == once, "unpacked lines are stable");
    }

    // The first byte splits the input into a key phrase and a text.
    if (!bytes.empty()) {
        const std::size_t split = std::min<std::size_t>(data[0], bytes.size() - 1);
        const std::string_view key = bytes.substr(1, split);
        const std::string_view text = bytes.substr(1 + split);
        check(qv::DecryptWithKey(qv::EncryptWithKey(text, key), key) == text, "cipher round trip");
    }
    return 0;
}
