/*
 * Reads the "$key$=value" lines of a service reply and applies their values to the update record,
 * the user record and the administrator list. parseReplyHeaders walks the body once: HeaderLines
 * keeps the first trimmed value of each known key, and every other line is joined into the new
 * body. readUpdater and readUser then take each value out by key, converting integers, flags,
 * pairs and lists and logging those that do not convert. The Apply functions copy only values that
 * are present, so an absent key leaves the record's field as it was.
 */
#include "service/request/reply_headers.h"

#include "core/funcs_text.h"
#include "core/log.h"
#include "service/request/request_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace qv {

namespace {

// Only ASCII letters are folded, so "$ID$" matches "$id$"; every other byte must match exactly and
// the lengths must be equal.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Accepts an optional leading '+', which from_chars alone would reject, then needs the whole rest
// to be a decimal int32: "+17" gives 17, while "", "+", "17x" or a value beyond the int32 range
// give nothing.
std::optional<std::int32_t> toInt(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An empty text gives no items; otherwise each separator adds one more item, so "a||b" gives "a",
// "", "b" and "a|" gives "a", "".
std::vector<std::string> splitItems(std::string_view text, char separator)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    while (true) {
        const auto at = text.find(separator);
        items.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return items;
        text.remove_prefix(at + 1);
    }
}

// Every key a reply may carry, in the order they are read and applied; a key
// the readers below take must be listed here, or its line stays in the body.
constexpr std::array<std::string_view, 35> HeaderKeys = {
    "$ve$", "$uu$", "$ns$", "$us$", "$cg$", "$in$", "$cn$", "$qv$", "$wl$", "$nf$", "$np$", "$nc$",
    "$gf$", "$fr$", "$st$", "$ou$", "$ru$", "$sx$", "$id$", "$au$", "$ad$", "$lr$", "$nm$", "$ml$",
    "$bd$", "$ni$", "$fi$", "$li$", "$aa$", "$su$", "$tt$", "$dv$", "$na$", "$ip$", "$ct$"};
// The key is the part before the first '=', so consume rejects any line whose first '=' is not at
// index 4.
constexpr std::size_t HeaderKeyLength = 4;

// The trimmed value of the first line of each key, found in one walk over the
// reply. Looking each key up in a list of the reply's lines instead costs a
// pass over every line per key, and an allocation per line, which a reply of
// millions of short lines turns into seconds and gigabytes.
struct HeaderLines {
    // Indexed like HeaderKeys; a filled slot marks its key as already consumed.
    std::array<std::optional<std::string>, HeaderKeys.size()> values;

    static std::optional<std::size_t> keyIndex(std::string_view name)
    {
        for (std::size_t i = 0; i < HeaderKeys.size(); ++i) {
            if (sameName(name, HeaderKeys[i]))
                return i;
        }
        return std::nullopt;
    }

    // Takes the line when it is the first of its key; false when it stays in the body.
    bool consume(std::string_view line)
    {
        // For "$id$=17" the '=' is at index 4 and slot "$id$" gets "17". A line with an unknown
        // key, or a second "$id$" line finding the slot filled, returns false and stays in the
        // body.
        const auto eq = line.find('=');
        if (eq != HeaderKeyLength)
            return false;
        const auto key = keyIndex(line.substr(0, eq));
        if (!key || values[*key])
            return false;
        values[*key] = std::string(trimControls(line.substr(eq + 1)));
        return true;
    }
};

// std::exchange empties the slot, so each key yields its value once; a key missing from HeaderKeys
// always gives nothing.
std::optional<std::string> take(HeaderLines& lines, std::string_view key)
{
    const auto index = HeaderLines::keyIndex(key);
    return index ? std::exchange(lines.values[*index], std::nullopt) : std::nullopt;
}

std::optional<std::int32_t> takeInt(HeaderLines& lines, std::string_view key)
{
    auto value = take(lines, key);
    if (!value)
        return std::nullopt;
    // A non-integer value is logged and then treated like an absent line.
    auto number = toInt(*value);
    if (!number)
        writeLog("Reply header " + std::string(key) + " is not an integer: " + *value);
    return number;
}

std::optional<bool> takeFlag(HeaderLines& lines, std::string_view key, bool onlyOne)
{
    auto number = takeInt(lines, key);
    if (!number)
        return std::nullopt;
    // With onlyOne only 1 is true (2 gives false); otherwise any nonzero value is true.
    return onlyOne ? *number == 1 : *number != 0;
}

std::optional<std::pair<std::int32_t, std::int32_t>> takePair(HeaderLines& lines, std::string_view key)
{
    auto value = take(lines, key);
    if (!value)
        return std::nullopt;
    // Needs exactly "a/b": "5/0" gives (5, 0). "5" or "5/0/1" give nothing without a log entry,
    // while "5/x" is logged.
    const auto parts = splitItems(*value, '/');
    if (parts.size() != 2)
        return std::nullopt;
    auto a = toInt(parts[0]);
    auto b = toInt(parts[1]);
    if (!a || !b) {
        writeLog("Reply header " + std::string(key) + " is not a pair of integers: " + *value);
        return std::nullopt;
    }
    return std::pair{*a, *b};
}

void readUpdater(HeaderLines& lines, ReplyHeaders& h)
{
    h.ve = take(lines, "$ve$");
    h.uu = take(lines, "$uu$");
    if (auto ns = take(lines, "$ns$"))
        h.ns = *ns == "yes";
    if (auto us = takeInt(lines, "$us$"))
        h.us = *us;
}

void readUser(HeaderLines& lines, ReplyHeaders& h)
{
    if (auto cg = take(lines, "$cg$"))
        h.cg = splitItems(*cg, '|');
    h.in = takePair(lines, "$in$");
    h.cn = takeInt(lines, "$cn$");
    h.qv = takeInt(lines, "$qv$");
    // These keys are read and their values discarded; a non-integer among the loop's keys is still
    // logged.
    take(lines, "$wl$");
    for (std::string_view key : {"$nf$", "$np$", "$nc$", "$gf$", "$fr$", "$st$", "$ou$"})
        takeInt(lines, key);
    h.ru = takeInt(lines, "$ru$");
    h.sx = takeInt(lines, "$sx$");
    h.id = takeInt(lines, "$id$");
    // Administrator accounts are split at commas, unlike the '|' used for "$cg$".
    if (auto au = take(lines, "$au$"))
        h.au = splitItems(*au, ',');
    h.ad = takeInt(lines, "$ad$");
    if (auto lr = takeInt(lines, "$lr$"))
        h.lr = roleFromLevel(*lr);
    h.nm = take(lines, "$nm$");
    h.ml = take(lines, "$ml$");
    h.bd = take(lines, "$bd$");
    h.ni = take(lines, "$ni$");
    h.fi = take(lines, "$fi$");
    h.li = take(lines, "$li$");
    h.aa = takeFlag(lines, "$aa$", true);
    h.su = takeFlag(lines, "$su$", false);
    h.tt = takeFlag(lines, "$tt$", false);
    h.dv = takeFlag(lines, "$dv$", false);
    h.na = takeFlag(lines, "$na$", false);
    h.ip = take(lines, "$ip$");
    h.ct = take(lines, "$ct$");
}

} // namespace

// Exists is recomputed from the record after merging, so a reply without update keys keeps earlier
// values counting, and a record with URL and version but size 0 gets Exists false.
void ApplyUpdaterHeaders(const ReplyHeaders& h, TUpdater& updater)
{
    if (h.ve)
        updater.Version = *h.ve;
    if (h.uu)
        updater.URL = *h.uu;
    if (h.ns)
        updater.Silent = *h.ns;
    if (h.us)
        updater.Size = static_cast<std::int32_t>(*h.us);
    updater.Exists = !updater.URL.empty() && !updater.Version.empty() && updater.Size != 0;
}

void ApplyUserHeaders(const ReplyHeaders& h, TUserInfo& user, const std::function<void(std::int32_t)>& setUnreadCount)
{
    if (h.cg)
        user.cg = *h.cg;
    if (h.in) {
        // in takes the first number; SetInvisible gets true only when the first is nonzero and the
        // second positive: "3/1" gives true, "3/0" or "0/5" false.
        user.in = static_cast<std::uint32_t>(h.in->first);
        user.SetInvisible(h.in->first != 0 && h.in->second > 0);
    }
    // Without a setter the unread count is dropped.
    if (h.cn && setUnreadCount)
        setUnreadCount(*h.cn);
    if (h.qv)
        user.qv = static_cast<std::int16_t>(*h.qv);
    // Only the status bar follows a header's runits; the "runits" push is what announces a change.
    if (h.ru)
        user.UpdateRunits(*h.ru, false);
    if (h.sx) {
        // Only the genders the record knows; anything else from the wire is dropped.
        if (*h.sx >= g_male && *h.sx <= g_neuter)
            user.Gender = static_cast<TGender>(*h.sx);
        else
            writeLog("Reply header $sx$ out of range: " + std::to_string(*h.sx));
    }
    if (h.id)
        user.ID = static_cast<std::uint32_t>(*h.id);
    if (h.ad)
        user.ad = static_cast<std::uint8_t>(*h.ad);
    if (h.lr)
        user.Role = static_cast<std::uint8_t>(*h.lr);
    auto set = [](const auto& value, auto& field) {
        if (value)
            field = *value;
    };
    set(h.nm, user.name);
    set(h.ml, user.ml);
    set(h.bd, user.bd);
    const auto setName = [](const std::optional<std::string>& value, std::string& field) {
        if (value)
            field = StripBidiControls(*value);
    };
    // Nick, first and last names pass through StripBidiControls; name, ml and bd are stored as
    // received.
    setName(h.ni, user.NickName);
    setName(h.fi, user.FirstName);
    setName(h.li, user.LastName);
    set(h.aa, user.aa);
    set(h.su, user.su);
    set(h.tt, user.tt);
    set(h.dv, user.dv);
    set(h.na, user.na);
    set(h.ip, user.ip);
    set(h.ct, user.ct);
}

void ApplyReplyHeaders(const ReplyHeaders& h, TUserInfo& user, TUpdater& updater, TStringArray& admins,
                       const std::function<void(std::int32_t)>& setUnreadCount)
{
    // Update record first, then user record; the administrator list is replaced only when "$au$"
    // was present.
    ApplyUpdaterHeaders(h, updater);
    ApplyUserHeaders(h, user, setUnreadCount);
    if (h.au)
        admins = *h.au;
}

HeaderRole roleFromLevel(std::int32_t level)
{
    // Only the low byte counts: 265 has low byte 9 and gives User, 10 to 19 give Moder, 20 to 29
    // Admin, and -1 (low byte 255) gives Devel.
    const auto low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(level) & 0xFFu);
    if (low < 10)
        return HeaderRole::User;
    if (low < 20)
        return HeaderRole::Moder;
    if (low < 30)
        return HeaderRole::Admin;
    return HeaderRole::Devel;
}

ReplyHeaders parseReplyHeaders(std::string& body)
{
    HeaderLines lines;
    CrLfJoiner rest;
    // The remaining text can only be shorter than the body, so one reservation covers it.
    rest.text.reserve(body.size());
    // Known keys are taken from any line of the body, not only from lines at its top.
    forEachLine(body, [&](std::string_view line) {
        if (!lines.consume(line))
            rest.add(line);
    });
    ReplyHeaders headers;
    // The readers run after the walk because consume only collects raw text; conversion and
    // logging happen here.
    readUpdater(lines, headers);
    readUser(lines, headers);
    body = std::string(trimControls(rest.text));
    return headers;
}

} // namespace qv
