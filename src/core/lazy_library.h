// A shared library loaded on its first use. A start that never downloads or
// never speaks with the own voice then does not pay for loading the library
// and the dozens it depends on. The program defines the library's functions
// itself (each a small forwarder through `symbol`), so callers use the
// library's own header and names as usual.
#pragma once

#include <mutex>

namespace qv {

class LazyLibrary {
public:
    // soname: the versioned name ("libcurl.so.4"), as the linker would record it.
    explicit constexpr LazyLibrary(const char* soname)
        : m_soname(soname)
    { }

    // The function of that name in the library, or null when the library or
    // the function cannot be had (logged once). Safe from any thread.
    template <typename Function>
    Function* function(const char* name)
    {
        return reinterpret_cast<Function*>(symbol(name));
    }

private:
    void* symbol(const char* name);

    const char* m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
};

} // namespace qv

// Defines the library's function `name` as a forwarder: it loads the library
// on first use and returns `failed` when the function cannot be had.
#define QV_LAZY_FUNCTION(library, result, name, failed, params, args)                                                  \
    extern "C" result name params                                                                                      \
    {                                                                                                                  \
        static auto* const real = (library).function<result params>(#name);                                            \
        if (!real)                                                                                                     \
            return failed;                                                                                             \
        return real args;                                                                                              \
    }

// The same for a function without a result.
#define QV_LAZY_PROCEDURE(library, name, params, args)                                                                 \
    extern "C" void name params                                                                                        \
    {                                                                                                                  \
        static auto* const real = (library).function<void params>(#name);                                              \
        if (real)                                                                                                      \
            real args;                                                                                                 \
    }
