/*
 * Keeps the chat's copies of the table's users in one vector, each entry owning a TUserInfo and
 * its bound flag. copyOf refreshes an existing copy by id through the user's record text, or makes
 * a new one, putting the own user first. find, findByName, own and all read the vector, while
 * entryOf maps a copy's address back to its entry for bound and setBound. Nothing here removes a
 * copy, and each copy is its own heap object, so a pointer handed out stays valid as the vector
 * grows.
 */
#include "games/chat/chat_users.h"

#include "core/userinfo.h"

#include <algorithm>

namespace qv {

namespace {

// The four-iterator std::equal also compares lengths, so "Bob" and "bobby" differ while "Bob" and
// "bOB" match; only A to Z are folded, and every other byte must be equal.
bool sameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

ChatUsers::~ChatUsers() = default;

TUserInfo& ChatUsers::copyOf(const TUserInfo& user, const std::string& languageCode)
{
    // An existing copy is overwritten in place, so history lines that point at it stay valid and
    // its setters fire their change events.
    if (TUserInfo* present = find(user.ID)) {
        present->LoadFromString(user.SaveToString());
        return *present;
    }
    auto copy = std::make_unique<TUserInfo>(languageCode);
    copy->LoadFromString(user.SaveToString());
    // The copy is found by the id even if the record text did not read.
    copy->ID = user.ID;
    TUserInfo& made = *copy;
    // Inserting at the front moves only the owning pointers, not the users, so the own user comes
    // first in all() without invalidating other copies.
    if (user.ID == m_ownId)
        m_copies.insert(m_copies.begin(), Copy{std::move(copy), false});
    else
        m_copies.push_back(Copy{std::move(copy), false});
    return made;
}

TUserInfo* ChatUsers::find(std::uint32_t id) const
{
    for (const Copy& c : m_copies)
        if (c.user->ID == id)
            return c.user.get();
    return nullptr;
}

bool ChatUsers::isOwn(const TUserInfo& user) const
{
    return user.ID == m_ownId;
}

TUserInfo* ChatUsers::findByName(std::string_view name) const
{
    // An empty name finds nothing, even a copy whose name is empty.
    if (name.empty())
        return nullptr;
    for (const Copy& c : m_copies)
        if (sameName(c.user->name, name))
            return c.user.get();
    return nullptr;
}

ChatUsers::Copy* ChatUsers::entryOf(const TUserInfo& copy)
{
    // Matches by address, not by id: another record with the same id, such as the table's own, is
    // not found.
    for (Copy& c : m_copies)
        if (c.user.get() == &copy)
            return &c;
    return nullptr;
}

const ChatUsers::Copy* ChatUsers::entryOf(const TUserInfo& copy) const
{
    return const_cast<ChatUsers*>(this)->entryOf(copy);
}

bool ChatUsers::bound(const TUserInfo& copy) const
{
    const Copy* c = entryOf(copy);
    // A copy not held here reads as unbound.
    return c && c->bound;
}

void ChatUsers::setBound(TUserInfo& copy, bool bound)
{
    // An unknown copy is ignored.
    if (Copy* c = entryOf(copy))
        c->bound = bound;
}

std::vector<TUserInfo*> ChatUsers::all() const
{
    std::vector<TUserInfo*> users;
    users.reserve(m_copies.size());
    for (const Copy& c : m_copies)
        users.push_back(c.user.get());
    return users;
}

} // namespace qv
