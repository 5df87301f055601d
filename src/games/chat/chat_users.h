// The chat's own copies of the users at its table. The chat keeps a copy of
// everybody it has seen, for as long as it lives: history lines point at the
// copies, and a user who leaves stays in old lines. A copy takes a user's new
// values through the user's record text, so its setters fire their events
// and the chat turns them into lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TUserInfo;

class ChatUsers {
public:
    explicit ChatUsers(std::uint32_t ownId)
        : m_ownId(ownId)
    { }
    ~ChatUsers();

    // The copy of a user, updated from the user's record, or made (the own
    // user first, everybody else last).
    TUserInfo& copyOf(const TUserInfo& user, const std::string& languageCode);
    TUserInfo* find(std::uint32_t id) const;
    // By account name, ignoring the case of ASCII letters.
    TUserInfo* findByName(std::string_view name) const;
    TUserInfo* own() const { return find(m_ownId); }
    bool isOwn(const TUserInfo& user) const;
    std::uint32_t ownId() const { return m_ownId; }

    // A copy whose change events report to the chat (the user is present).
    bool bound(const TUserInfo& copy) const;
    void setBound(TUserInfo& copy, bool bound);

    // Every copy, the own one first.
    std::vector<TUserInfo*> all() const;

private:
    struct Copy {
        std::unique_ptr<TUserInfo> user;
        bool bound = false;
    };
    Copy* entryOf(const TUserInfo& copy);
    const Copy* entryOf(const TUserInfo& copy) const;

    std::uint32_t m_ownId;
    std::vector<Copy> m_copies;
};

} // namespace qv
