// libcurl, loaded when the first download or URL check needs it. Every libcurl
// function the program calls is defined here and forwarded.
#define CURL_DISABLE_TYPECHECK // the checking macros would rewrite the definitions below
#include "core/lazy_library.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

qv::LazyLibrary curl("libcurl.so.4");

} // namespace

QV_LAZY_FUNCTION(curl, CURLcode, curl_global_init, CURLE_FAILED_INIT, (long flags), (flags))
QV_LAZY_FUNCTION(curl, CURL*, curl_easy_init, nullptr, (), ())
QV_LAZY_PROCEDURE(curl, curl_easy_cleanup, (CURL * handle), (handle))
QV_LAZY_FUNCTION(curl, CURLcode, curl_easy_perform, CURLE_FAILED_INIT, (CURL * handle), (handle))
QV_LAZY_FUNCTION(curl, const char*, curl_easy_strerror, "libcurl cannot be loaded", (CURLcode code), (code))
QV_LAZY_PROCEDURE(curl, curl_free, (void* p), (p))
QV_LAZY_FUNCTION(curl, CURLU*, curl_url, nullptr, (), ())
QV_LAZY_PROCEDURE(curl, curl_url_cleanup, (CURLU * handle), (handle))
QV_LAZY_FUNCTION(curl, CURLUcode, curl_url_get, CURLUE_OUT_OF_MEMORY,
                 (CURLU * handle, CURLUPart what, char** part, unsigned int flags), (handle, what, part, flags))
QV_LAZY_FUNCTION(curl, CURLUcode, curl_url_set, CURLUE_OUT_OF_MEMORY,
                 (CURLU * handle, CURLUPart what, const char* part, unsigned int flags), (handle, what, part, flags))

// The two variadic functions take exactly one more argument, whose type the
// option's number range tells (as libcurl itself reads it).
// Their last named parameter is an enum, as libcurl declares them; clang warns
// that it is promoted, which is what libcurl's own va_start relies on too.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    using Real = CURLcode(CURL*, CURLoption, ...);
    static auto* const real = curl.function<Real>("curl_easy_setopt");
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(handle, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(handle, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(handle, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(handle, option, va_arg(args, curl_off_t));
    else
        result = real(handle, option, va_arg(args, void*));
    va_end(args);
    return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    using Real = CURLcode(CURL*, CURLINFO, ...);
    static auto* const real = curl.function<Real>("curl_easy_getinfo");
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* target = va_arg(args, void*);
    va_end(args);
    return real(handle, info, target);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
