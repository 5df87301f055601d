// What the chat needs of its table and of the application around it. The
// table's adapter (table_chat_factory.cpp) implements it over the table
// interface; tests give a fake. Main thread only.
#pragma once

#include "games/window/table_pages.h"
#include "service/request/request.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ControlHost;
class TUserInfo;

class IChatTable {
public:
    virtual ~IChatTable() = default;

    // The interface the chat's controls belong to, and its unique name.
    virtual ControlHost& controlHost() = 0;
    virtual std::string uniqueName() const = 0;

    // The own user: its id at the table, the signed-in user's record (none
    // when the application has none) and the table's own record of it.
    virtual std::uint32_t ownUserId() const = 0;
    virtual TUserInfo* signedInUser() = 0;
    virtual TUserInfo* ownTableUser() = 0;
    // The language a new copy of a user is made with.
    virtual std::string languageCode() const = 0;

    // Texts, names, sounds and speech.
    virtual std::string text(std::string_view key, int form) const = 0;
    virtual std::string displayName(const TUserInfo& user) const = 0;
    virtual void playSound(std::string_view name) = 0;
    virtual void speak(const std::string& text) = 0;

    // A table request: the table puts its server id in front.
    virtual bool sendRequest(const std::string& action, const std::vector<std::string>& params,
                             std::function<void(TReqStatus status, const std::string& reply)> result) = 0;
    virtual std::int64_t unixTimeNow() const = 0;

    // The table's state as the chat's rules read it.
    virtual bool windowShowing() const = 0;
    virtual bool appClosing() const = 0;
    virtual bool gameStarted() const = 0;
    virtual bool isManager() const = 0;
    virtual bool settingsConfirmed() const = 0;
    virtual void setTab(TablePage page) = 0;
    // Publishes a hidden table, hides a published one.
    virtual void hideOrShowTable() = 0;

    // Friends and the service's web site.
    virtual bool friendExists(const std::string& name) = 0;
    // "+" or "-" and a user name.
    virtual void queueFriend(const std::string& entry) = 0;
    // The service's own web address ("https://" and its host), empty when unknown.
    virtual std::string webAddress() const = 0;
    virtual void openUrl(const std::string& url) = 0;
};

} // namespace qv
