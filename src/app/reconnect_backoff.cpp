/*
 * Computes the reconnect wait from an injected clock, doubling it per failure.
 */
#include "app/reconnect_backoff.h"

#include <algorithm>

namespace qv {

ReconnectBackoff::ReconnectBackoff(Clock clock, Ms first, Ms max) : m_clock(std::move(clock)), m_first(first), m_max(max)
{
}

void ReconnectBackoff::failed()
{
    // Default steps: 1000, 2000, 4000 … 32000, then 60000 ms.
    m_delay = m_delay.count() == 0 ? m_first : std::min(m_max, m_delay * 2);
    m_notBefore = m_clock() + m_delay;
}

void ReconnectBackoff::reset()
{
    m_delay = Ms(0);
    m_notBefore = {};
}

bool ReconnectBackoff::due() const
{
    return m_clock() >= m_notBefore;
}

} // namespace qv
