/*
 * Accepts a voice URL only when it is non-empty and no longer than MaxVoiceUrlLength. It also
 * needs a host from fetchableUrlHost, and that host must be the lowercased service domain, a
 * sub-domain of it, or exactly the lowercased media host.
 */
#include "games/voice/voice_url.h"

#include "core/download_policy.h"
#include "core/funcs_text.h"

namespace qv {

namespace {

bool onDomain(const std::string& host, const std::string& domain)
{
    if (domain.empty())
        return false;
    // The dot check keeps look-alikes out: "badexample.net" ends with "example.net", but the byte
    // before it is 'b', not '.'.
    return host == domain
           || (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

} // namespace

bool isAcceptedVoiceUrl(const std::string& url, const VoiceHosts& hosts)
{
    if (url.empty() || url.size() > MaxVoiceUrlLength)
        return false;
    const std::string host = fetchableUrlHost(url, false);
    if (host.empty())
        return false;
    return onDomain(host, LowerCase(hosts.serviceDomain))
           || (!hosts.mediaHost.empty() && host == LowerCase(hosts.mediaHost));
}

} // namespace qv
