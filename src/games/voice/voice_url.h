// Which addresses a received voice message may be fetched from. The URL comes
// in a push from the service; only http(s) addresses on the service's own
// domain (or one of its sub-domains), or on the media host the deployment
// names, are fetched, so that a message cannot make the program reach into
// the user's network or anywhere else.
#pragma once

#include "service/xmpp/service_settings.h"

#include <cstddef>
#include <string>

namespace qv {

struct VoiceHosts {
    std::string serviceDomain; // "example.net": also "media.example.net"
    std::string mediaHost;     // one more host, exactly; empty for none

    static VoiceHosts fromSettings(const ServiceSettings& settings)
    {
        return {settings.domain, settings.mediaHost};
    }
};

inline constexpr std::size_t MaxVoiceUrlLength = 2048;

bool isAcceptedVoiceUrl(const std::string& url, const VoiceHosts& hosts);

} // namespace qv
