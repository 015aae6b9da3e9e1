// Hooks for the library's own tests and benchmark: shorter time limits, and a way to wait
// until every library thread has ended. Not part of the exports a program looks up.
#pragma once

#include "Tellan.h"

#include <chrono>

namespace tellan::testing {

struct TimeLimits {
    std::chrono::milliseconds handshake;
    std::chrono::milliseconds connect;
    std::chrono::milliseconds stall;
};

TELLAN_API TimeLimits timeLimits();
TELLAN_API void setTimeLimits(const TimeLimits &limits);
TELLAN_API void resetTimeLimits();

// The number of library threads running now.
TELLAN_API int runningThreads();
// Waits until no library thread runs; false when some still run after the timeout.
TELLAN_API bool waitForThreads(std::chrono::milliseconds timeout);

} // namespace tellan::testing
