// Where the service lives: deployment values with a build-time default that
// the environment can override, so tests and staging reach their own servers.
//   QV_SERVICE_DOMAIN  the service's XMPP domain (accounts are user@domain)
//   QV_SERVICE_HOST    the chat server to connect to (default "app." + domain)
//   QV_SERVICE_PORT    its port (default 4333)
//   QV_CA_FILE         a PEM file of extra trusted CAs, besides the system store
//   QV_MEDIA_HOST      a host besides the domain that voice messages may come from
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view DefaultServiceDomain = "example.net";
inline constexpr std::string_view DefaultServicePort = "4333";

struct ServiceSettings {
    std::string domain{DefaultServiceDomain};
    std::string host;  // empty: "app." + domain
    std::string port{DefaultServicePort};
    std::string caFile;
    std::string mediaHost; // empty: voice messages only from the domain

    std::string connectHost() const { return host.empty() ? "app." + domain : host; }

    // Build-time defaults overridden by the environment; bad values are logged and ignored.
    static ServiceSettings fromEnvironment();
};

// A decimal port 1..65535.
bool isValidPort(std::string_view port);

} // namespace qv
