/*
 * Opens web pages in the user's browser. An address inside the service's index.php is first sent
 * to the service for a signed address, and OpenUrlResult launches the answer only when it lies on
 * the service's own site; any other address is launched directly.
 */
#include "app/open_url.h"

#include "core/log.h"
#include "service/request/request_text.h"

namespace qv {

bool OpenUrl(const std::string& url, const OpenUrlContext& context)
{
    const std::string prefix = context.webAddress + "/index.php?";
    if (context.callerOnline && context.sessionOnline && context.requestToken && url.starts_with(prefix)) {
        // Copies, because the answer arrives later, when the context may be gone.
        const std::string webAddress = context.webAddress;
        const LaunchFn launch = context.launch;
        return context.requestToken(
            url.substr(prefix.size()),
            [webAddress, launch](TReqStatus status, const std::string&, const std::string& body) {
                OpenUrlResult(status, body, webAddress, launch);
            });
    }
    // Without a launcher nothing opens and the result is false.
    return context.launch && context.launch(url);
}

void OpenUrlResult(TReqStatus status, const std::string& reply, const std::string& webAddress, const LaunchFn& launch)
{
    if (status != TReqStatus::rsReply)
        return;
    const std::string url(trimControls(reply));
    // The signed address carries the user's token: it may only go to the service's own site.
    if (!url.starts_with(webAddress + "/")) {
        writeLog("A signed page address outside the service's site was not opened");
        return;
    }
    if (launch)
        launch(url);
}

} // namespace qv
