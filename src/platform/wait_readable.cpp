/*
 * Polls one descriptor for input until a deadline, retrying interrupted polls with the time that
 * is left.
 */
#include "platform/wait_readable.h"

#include <poll.h>

#include <cerrno>

namespace qv {

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Truncated to whole milliseconds, so less than 1 ms left counts as time up and poll is
        // never given 0 or a negative timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace qv
