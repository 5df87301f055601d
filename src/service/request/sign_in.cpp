/*
 * Sends the sign-in request and turns its outcome into host actions. Authorize queues one "get" of
 * "mwnd/qv" under key 0 unless the host already has an identity. The data event hands the main
 * package to the host. A reply logs the user in, and a failure disconnects and asks for a
 * reconnection.
 */
#include "service/request/sign_in.h"

#include "core/glob.h"
#include "core/log.h"
#include "service/request/request.h"
#include "service/request/request_text.h"

namespace qv {

namespace {

void AuthorizeResult(TRequest& request, ISignInHost& host, TReqStatus status, const std::string& body)
{
    switch (status) {
    case TReqStatus::rsSend:
        host.setEnabledControls(false, false, true, false);
        break;
    case TReqStatus::rsReply: {
        host.queueMainInterface();
        const std::string name = host.userName();
        writeLog("Authorization by " + name + " (" + name + ")");
        host.setLoggedIn();
        // A "block" body, blanks trimmed, still logs in but skips afterSignIn.
        if (trimControls(body) != "block")
            host.afterSignIn();
        break;
    }
    case TReqStatus::rsFail:
        if (request.wiring().xmpp)
            request.wiring().xmpp->disconnect(false);
        host.signInFailed();
        // Quit stays possible whatever the connection's states left behind.
        host.setEnabledControls(true, false, false, true);
        host.fireFailure();
        // Setting the flag also wakes the pacer, so a retry follows without waiting out an idle
        // pause.
        request.setReconnectWanted(true);
        break;
    }
    host.statusChanged();
}

} // namespace

void Authorize(TRequest& request, ISignInHost& host)
{
    if (host.hasIdentity())
        return;
    const std::vector<std::string> params{host.deviceId(), std::string(AppPlatform), std::string(AppVersion)};
    request.AddRequest(
        0,
        [&request, &host](TReqStatus status, const std::string&, const std::string& body) {
            AuthorizeResult(request, host, status, body);
        },
        "mwnd/qv", "get", "*", params, [&host](std::string& body) { host.receiveMainPackage(body); });
}

} // namespace qv
