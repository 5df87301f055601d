#include "core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace qv {

void* LazyLibrary::symbol(const char* name)
{
    std::call_once(m_once, [this] {
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        // Not the program's log: this may run on any thread, before the log exists.
        if (!m_handle)
            std::fprintf(stderr, "qv: %s cannot be loaded: %s\n", m_soname, ::dlerror());
    });
    if (!m_handle)
        return nullptr;
    void* found = ::dlsym(m_handle, name);
    if (!found)
        std::fprintf(stderr, "qv: %s has no %s\n", m_soname, name);
    return found;
}

} // namespace qv
