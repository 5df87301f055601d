// The signed-in session as an interface sees it: the request channel, the
// user's record and own presence, signing out. A script's sign-in goes
// through the host API's session (IScriptSession::login).
#pragma once

#include "service/request/request.h"

#include <cstdint>
#include <string>

namespace qv {

class ISessionHost {
public:
    virtual ~ISessionHost() = default;

    virtual TRequest* requestManager() = 0; // none once the request channel ended
    virtual std::uint32_t userId() const = 0;
    virtual bool userInvisible() const = 0;
    virtual std::string accountName() const = 0;
    // The service offered a client update.
    virtual bool updaterExists() const = 0;
    // The request channel's connection and the user's own presence, which
    // setOwnPresence sends (TRequest.SetStatus) and shows in the title.
    virtual bool connected() const = 0;
    virtual TUserPresence ownPresence() const = 0;
    virtual void setOwnPresence(TUserPresence presence) = 0;
    // Signs out: ends the XMPP session.
    virtual void disconnect() = 0;
    // The answer to the "account blocked" question: the first button opens
    // the service's contact page; either way the session ends.
    virtual void blockedMessageResult(int button) = 0;
};

} // namespace qv
