// The texts of the request channel from arbitrary pieces: the envelope, the
// hash line, the request text, push unwrapping and line splitting. Besides not
// crashing, each keeps the promise its header makes.
#include "../fuzz_fields.h"
#include "service/request/request_text.h"

#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    const auto f = fuzz::fields(data, size, 4);
    const std::string_view whole(reinterpret_cast<const char*>(data), size);

    const std::string envelope = buildEnvelope(f[0], f[1], f[3]);
    check(envelope.find('\n') == std::string::npos && fuzz::trimmed(envelope));

    const std::string hash = hashLine(f[2].empty() ? std::nullopt : std::optional(f[2]), f[1]);
    check(!hash.empty());

    const std::string request = composeRequestText(f[0], f[1], hash, {std::string(f[2]), std::string(f[3])});
    check(request.starts_with(f[0]));

    const std::string push = unwrapPush(whole);
    check(push.find("[%u13%]") == std::string::npos && fuzz::trimmed(push));

    std::size_t total = 0;
    for (const auto& line : splitLines(whole)) {
        check(line.find_first_of("\r\n") == std::string::npos);
        total += line.size();
    }
    check(total <= whole.size());

    const std::string folder = contentFolderName(whole);
    check(folder.size() == whole.size() && folder.find('/') == std::string::npos);
    return 0;
}
