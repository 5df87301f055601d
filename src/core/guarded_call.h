// The exception boundary: every entry from Qt into our code (slots, event
// handlers, timers, queued calls, callbacks of script events) runs through
// guardedCall, so nothing thrown below reaches the event loop. What was caught
// is logged in the application's exception format,
// "<message> / <where> / <exception class>", and the program goes on.
#pragma once

#include <string_view>
#include <utility>

namespace qv {

// Logs the exception being handled; call it only inside a catch block.
void logCurrentException(std::string_view where) noexcept;

// Runs fn; true when it returned, false when it threw (and that was logged).
template <typename Fn>
bool guardedCall(std::string_view where, Fn&& fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        logCurrentException(where);
        return false;
    }
}

} // namespace qv
