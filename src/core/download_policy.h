// The one set of rules every HTTP(S) fetch of the program follows (content
// archives, installers, sounds streamed from an address): only http and https,
// also across redirects; certificates and host names verified; TLS 1.2 or
// newer; a bounded number of redirects; time-outs; a size cap. Callers build
// their transfer here and add only their own callbacks.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

struct FetchPolicy {
    bool httpsOnly = false; // installers: never over plain http
    std::int64_t maxBytes = std::int64_t(1) << 30;
    long connectTimeoutSeconds = 20;
    long totalTimeoutSeconds = 0;                  // 0: the whole transfer may take any time
    std::chrono::milliseconds stallTimeout{30000}; // no byte for this long: time-out (callers that watch)
    long maxRedirects = 5;
    std::string caFile; // trusted certificates in place of the system's; empty = system
};

// Whether url is one the policy lets us fetch: http or https (https only when
// asked), with a host.
bool isFetchableUrl(const std::string& url, bool httpsOnly);
// The host of a fetchable url in lower case; empty when the url is not one.
std::string fetchableUrlHost(const std::string& url, bool httpsOnly);

struct CurlEasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A transfer of url with every rule of policy set; null when the HTTP client
// cannot start. It does not check the address: call isFetchableUrl first.
CurlEasy makeFetch(const std::string& url, const FetchPolicy& policy);

} // namespace qv
