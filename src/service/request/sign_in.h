// The first request of every sign-in: it fetches the main interface's package
// and its reply headers fill the user record.
#pragma once

#include <string>

namespace qv {

class TRequest;

// What the sign-in needs from the main window and the records it owns.
class ISignInHost {
public:
    virtual ~ISignInHost() = default;

    // The user has a role and an identifier already: nothing to ask for.
    virtual bool hasIdentity() const = 0;
    virtual std::string userName() const = 0;
    virtual std::string deviceId() = 0;
    virtual void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) = 0;
    // The reply body goes to the main interface's package parser, which leaves
    // the reply text in it.
    virtual void receiveMainPackage(std::string& body) = 0;
    virtual void queueMainInterface() = 0;
    virtual void setLoggedIn() = 0;
    // Interfaces go online, presence, status bar, friends, open table games.
    virtual void afterSignIn() = 0;
    // Own presence from the client's.
    virtual void signInFailed() = 0;
    // The main interface's root panel fires OnFailure.
    virtual void fireFailure() = 0;
    // OnStatus with the client's presence.
    virtual void statusChanged() = 0;
};

// Sends "mwnd/qv" "get" with the device identifier, platform and version.
void Authorize(TRequest& request, ISignInHost& host);

} // namespace qv
