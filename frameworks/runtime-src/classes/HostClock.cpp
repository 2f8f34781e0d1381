#include "HostClock.h"

#include <chrono>

int64_t HostClock::currentTimeMillis() {
    // Straight from the system clock: no round trip through local time (which repeats an hour when
    // daylight saving time ends) and no 32-bit seconds (which run out in 2038).
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
