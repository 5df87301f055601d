// Waiting for a descriptor to have something to read, up to a deadline.
#pragma once

#include <chrono>

namespace qv {

// True once `fd` is readable (or at its end); false when the time is up or
// polling fails. An interrupted wait goes on until the deadline.
bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace qv
