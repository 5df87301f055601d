// The header lines at the top of a reply ("$id$=17" and so on): which keys exist,
// how they are read, and the body that remains. Reading is separate from
// applying, so the values can be checked here and applied to the user and
// update records by whoever owns them.
#pragma once

#include "core/glob.h"
#include "core/userinfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Roles derived from "$lr$".
enum class HeaderRole : std::uint8_t {
    User = 1,
    Moder = 2,
    Admin = 3,
    Devel = 4
};

// Every value a reply may carry; an empty optional means the line was absent
// (or malformed, which is logged and treated as absent).
struct ReplyHeaders {
    std::optional<std::string> ve, uu;                       // update version and URL
    std::optional<bool> ns;                                  // silent update
    std::optional<std::int64_t> us;                          // update size
    std::optional<std::vector<std::string>> cg;              // user's cg items
    std::optional<std::pair<std::int32_t, std::int32_t>> in; // invisibility pair
    std::optional<std::int32_t> cn;                          // unread notifications
    std::optional<std::int32_t> qv;                          // 16-bit user field
    std::optional<std::int32_t> ru;                          // runits
    std::optional<std::int32_t> sx;                          // gender ordinal
    std::optional<std::int32_t> id;                          // user identifier
    std::optional<std::vector<std::string>> au;              // administrator accounts
    std::optional<std::int32_t> ad;                          // 8-bit user field
    std::optional<HeaderRole> lr;                            // role from the level
    std::optional<std::string> nm, ml, bd, ni, fi, li, ip, ct;
    std::optional<bool> aa, su, tt, dv, na;
};

// Applies nothing: reads and removes the header lines from body (lines split at
// CR LF, CR or LF), leaving the remaining lines joined by CR LF and trimmed.
// Each key is looked for once, case-insensitively; the first line of a key is
// consumed, a second one stays in the body.
ReplyHeaders parseReplyHeaders(std::string& body);

// Applies the update announcement: version, URL, silent flag and size when
// present, then recomputes whether an update exists from what the record holds.
void ApplyUpdaterHeaders(const ReplyHeaders& headers, TUpdater& updater);

// Applies everything the user record takes, in the order of the keys; the
// unread-notification count goes to setUnreadCount (a setting of "init").
void ApplyUserHeaders(const ReplyHeaders& headers, TUserInfo& user,
                      const std::function<void(std::int32_t)>& setUnreadCount);

// The update record, the user record, the administrator list and the count.
void ApplyReplyHeaders(const ReplyHeaders& headers, TUserInfo& user, TUpdater& updater, TStringArray& admins,
                       const std::function<void(std::int32_t)>& setUnreadCount);

// The role a level gives: its low 8 bits, unsigned, below 10, 20, 30 or above.
HeaderRole roleFromLevel(std::int32_t level);

} // namespace qv
