/*
 * Builds ServiceSettings from the environment. Each variable is read trimmed, and an unset or
 * blank one keeps the default. A value that fails its check is logged and skipped, so the default
 * stays in force.
 */
#include "service/xmpp/service_settings.h"

#include "core/log.h"
#include "core/funcs_text.h"
#include "service/xmpp/strutil_p.h"

#include <charconv>
#include <cstdlib>

namespace qv {

namespace {

// Unset and blank variables both come back as the empty string.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? Trim(value) : std::string();
}

// Host and domain names: letters, digits, "-", "." and ":" (IPv6 literals) only.
bool isPlainHostName(std::string_view name)
{
    // 253 characters bounds a full DNS name.
    if (name.empty() || name.size() > 253)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '.' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool isValidPort(std::string_view port)
{
    int value = 0;
    // from_chars must consume the whole text, so "80x" and " 80" fail. "0" and "70000" fail the
    // range test, and a value too large for int sets an error.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    return error == std::errc() && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

ServiceSettings ServiceSettings::fromEnvironment()
{
    ServiceSettings settings;
    if (const std::string domain = environment("QV_SERVICE_DOMAIN"); !domain.empty()) {
        if (isPlainHostName(domain))
            settings.domain = LowerCase(domain);
        else
            writeLog("QV_SERVICE_DOMAIN is not a domain name; using " + settings.domain);
    }
    if (const std::string host = environment("QV_SERVICE_HOST"); !host.empty()) {
        if (isPlainHostName(host))
            settings.host = host;
        else
            writeLog("QV_SERVICE_HOST is not a host name; using " + settings.connectHost());
    }
    if (const std::string port = environment("QV_SERVICE_PORT"); !port.empty()) {
        if (isValidPort(port))
            settings.port = port;
        else
            writeLog("QV_SERVICE_PORT is not a port number; using " + settings.port);
    }
    // Unlike the others, this value is copied with no format check; an unset variable leaves it
    // empty.
    settings.caFile = environment("QV_CA_FILE");
    if (const std::string media = environment("QV_MEDIA_HOST"); !media.empty()) {
        if (isPlainHostName(media))
            settings.mediaHost = LowerCase(media);
        else
            writeLog("QV_MEDIA_HOST is not a host name; voice messages come from the domain only");
    }
    return settings;
}

} // namespace qv
