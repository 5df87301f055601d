// The header lines at the top of a reply ("$id$=17" and so on): which keys exist,
// how they are read, and the body that remains. Reading is separate from
// applying, so the values can be checked here and applied to the user and
// update records by whoever owns them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Roles derived from "$lr$".
enum class HeaderRole : std::uint8_t { User = 1, Moder = 2, Admin = 3, Devel = 4 };

// Every value a reply may carry; an empty optional means the line was absent
// (or malformed, which is logged and treated as absent).
struct ReplyHeaders {
    std::optional<std::string> ve, uu;          // update version and URL
    std::optional<bool> ns;                     // silent update
    std::optional<std::int64_t> us;             // update size
    std::optional<std::vector<std::string>> cg; // user's cg items
    std::optional<std::pair<std::int32_t, std::int32_t>> in; // invisibility pair
    std::optional<std::int32_t> cn;             // unread notifications
    std::optional<std::int32_t> qv;             // 16-bit user field
    std::optional<std::int32_t> ru;             // runits
    std::optional<std::int32_t> sx;             // gender ordinal
    std::optional<std::int32_t> id;             // user identifier
    std::optional<std::vector<std::string>> au; // administrator accounts
    std::optional<std::int32_t> ad;             // 8-bit user field
    std::optional<HeaderRole> lr;               // role from the level
    std::optional<std::string> nm, ml, bd, ni, fi, li, ip, ct;
    std::optional<bool> aa, su, tt, dv, na;
};

// Applies nothing: reads and removes the header lines from body (lines split at
// CR LF, CR or LF), leaving the remaining lines joined by CR LF and trimmed.
// Each key is looked for once, case-insensitively; the first line of a key is
// consumed, a second one stays in the body.
ReplyHeaders parseReplyHeaders(std::string& body);

// The role a level gives: its low 8 bits, unsigned, below 10, 20, 30 or above.
HeaderRole roleFromLevel(std::int32_t level);

} // namespace qv
