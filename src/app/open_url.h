// Web pages in the user's browser. A page of the service is opened signed in:
// the service is asked for the page's address with a sign-in token, and the
// address it answers is opened only when it points to the service's own site.
#pragma once

#include "service/request/request.h"

#include <functional>
#include <string>

namespace qv {

using LaunchFn = std::function<bool(const std::string& url)>;

struct OpenUrlContext {
    std::string webAddress; // "https://" and the service's web host
    bool callerOnline = false;
    bool sessionOnline = false;
    // Sends "getauthtoken" with the page's query through the main interface.
    std::function<bool(const std::string& query, TReqResultEvent result)> requestToken;
    LaunchFn launch;
};

// True when the token was asked for or the browser was asked to open url.
bool OpenUrl(const std::string& url, const OpenUrlContext& context);

// The service's answer to "getauthtoken": on a reply, its address is opened
// when it belongs to webAddress; anything else is logged and dropped.
void OpenUrlResult(TReqStatus status, const std::string& reply, const std::string& webAddress, const LaunchFn& launch);

} // namespace qv
