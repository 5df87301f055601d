/*
 * Two tick sources with the same contract: QtTickSource keeps one QTimer per id in a map and lets
 * the Qt event loop fire them, while SteppedTickSource keeps each tick's interval and next due
 * time and fires them only inside advance(), moving its manual clock to each due time first. In
 * both, ids come from a per-instance counter starting at 1, and intervals below 1 ms are raised to
 * 1.
 */
#include "scripthost/drawing/tick_source.h"

#include <QTimer>

#include <algorithm>

namespace qv {

struct QtTickSource::Private {
    int nextId = 1;
    std::map<int, std::unique_ptr<QTimer>> timers;
};

QtTickSource::QtTickSource()
    : d(std::make_unique<Private>())
{ }

QtTickSource::~QtTickSource() = default;

int QtTickSource::start(int intervalMs, std::function<void()> tick)
{
    const int id = d->nextId++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(std::max(1, intervalMs));
    // The timer is also the connection's context, so the connection goes away with the timer and
    // the tick never runs on a deleted timer.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start();
    d->timers.emplace(id, std::move(timer));
    return id;
}

void QtTickSource::stop(int id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    // The timer may be inside its own timeout: let Qt delete it afterwards.
    it->second.release()->deleteLater();
    d->timers.erase(it);
}

int SteppedTickSource::start(int intervalMs, std::function<void()> tick)
{
    const int id = m_nextId++;
    const int interval = std::max(1, intervalMs);
    // The first firing is one interval after start: start(20) at 1000 ms is first due at 1020.
    m_ticks.emplace(id, Tick{interval, nowMs() + interval, std::move(tick)});
    return id;
}

void SteppedTickSource::stop(int id)
{
    m_ticks.erase(id);
}

void SteppedTickSource::advance(std::int64_t ms)
{
    // A negative step counts as zero, so the clock never goes back.
    const std::int64_t target = nowMs() + std::max<std::int64_t>(0, ms);
    for (;;) {
        // The earliest due tick; ties go to the older timer.
        auto next = m_ticks.end();
        for (auto it = m_ticks.begin(); it != m_ticks.end(); ++it)
            if (it->second.due <= target && (next == m_ticks.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_ticks.end())
            break;
        // The clock is set to the tick's due time before it runs, so nowMs() inside the tick reads
        // that time. Example: interval 20, due 1020, advance(50) from 1000 fires at 1020 and 1040,
        // then stops because 1060 is past 1050.
        m_clock.advance(std::chrono::milliseconds(next->second.due - nowMs()));
        // The next due time is set before the call, so a tick that stops itself leaves nothing
        // stale behind.
        next->second.due += next->second.interval;
        // Copied: the tick may stop or restart itself.
        auto fn = next->second.fn;
        fn();
    }
    // Whatever ticks fired, the clock ends exactly at the target.
    m_clock.advance(std::chrono::milliseconds(target - nowMs()));
}

} // namespace qv
