// A reply's header lines read from arbitrary text and applied to fresh user and
// update records: malformed values are skipped, nothing crashes, and the body
// that remains is trimmed and holds none of the lines that were taken.
#include "service/request/reply_headers.h"

#include "../fuzz_fields.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    std::string body(reinterpret_cast<const char*>(data), size);
    const std::size_t before = body.size();
    const ReplyHeaders headers = parseReplyHeaders(body);
    if (!fuzz::trimmed(body) || body.size() > before + before) // CR LF may replace a lone CR or LF
        std::abort();

    TUserInfo user("en");
    TUpdater updater;
    TStringArray admins;
    std::int32_t unread = 0;
    ApplyReplyHeaders(headers, user, updater, admins, [&unread](std::int32_t n) { unread = n; });
    // The record only ever holds a gender it knows, whatever the wire said.
    if (user.Gender < g_male || user.Gender > g_neuter)
        std::abort();
    return 0;
}
