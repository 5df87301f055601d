#include "core/guarded_call.h"

#include "core/log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace qv {

namespace {

// The readable name of an exception's class.
std::string className(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

void logCurrentException(std::string_view where) noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            writeLog(std::string(e.what()) + " / " + std::string(where) + " / " + className(typeid(e)));
        } catch (...) {
            writeLog("unknown exception / " + std::string(where) + " / unknown");
        }
    } catch (...) {
        // Logging itself failed (no memory): nothing more can be done here.
    }
}

} // namespace qv
