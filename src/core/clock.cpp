/*
 * Backs SteadyClock::system() with std::chrono::steady_clock; one function-local instance, built
 * on first call, is shared.
 */
#include "core/clock.h"

namespace qv {

namespace {

class SystemSteadyClock final : public SteadyClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace

SteadyClock& SteadyClock::system()
{
    static SystemSteadyClock clock;
    return clock;
}

} // namespace qv
