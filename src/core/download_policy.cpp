/*
 * Applies the fetch policy through libcurl. fetchableUrlHost parses a URL with curl's URL API and
 * accepts it only with a non-empty host and an allowed scheme. makeFetch sets up an easy handle
 * with every rule of a FetchPolicy. Both first run the one-time global curl set-up.
 */
#include "core/download_policy.h"

#include <mutex>

namespace qv {

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// curl's global set-up is not thread-safe; it runs once, before any transfer.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool isFetchableUrl(const std::string& url, bool httpsOnly) { return !fetchableUrlHost(url, httpsOnly).empty(); }

std::string fetchableUrlHost(const std::string& url, bool httpsOnly)
{
    initCurlOnce();
    // Any parse failure, missing scheme or empty host gives the empty text, which isFetchableUrl
    // reads as not fetchable.
    std::unique_ptr<CURLU, CurlUrlDeleter> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    char* scheme = nullptr;
    char* host = nullptr;
    const bool ok = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
                    && curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && host[0];
    const std::string s = ok && scheme ? scheme : "";
    std::string h = ok ? host : "";
    // Both texts are copied into std::string before they are freed, since curl allocated them.
    curl_free(scheme);
    curl_free(host);
    if (!ok || !(s == "https" || (!httpsOnly && s == "http")))
        return {};
    // Only ASCII letters are lowered, whatever the locale, so "Example.COM" gives "example.com".
    for (char& c : h)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return h;
}

CurlEasy makeFetch(const std::string& url, const FetchPolicy& policy)
{
    initCurlOnce();
    CurlEasy curl(curl_easy_init());
    if (!curl)
        return curl;
    CURL* c = curl.get();
    const char* protocols = policy.httpsOnly ? "https" : "http,https";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The same protocol list also bounds redirects, so a redirect cannot lead to a scheme other
    // than http or https.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, policy.maxRedirects);
    // NOSIGNAL stops curl from using signals for its timeouts, which matters when transfers run on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!policy.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, policy.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, policy.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, policy.totalTimeoutSeconds);
    // curl aborts a transfer once its size is known to exceed maxBytes.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(policy.maxBytes));
    return curl;
}

} // namespace qv
