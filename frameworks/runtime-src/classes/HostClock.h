#pragma once

#include <cstdint>

// The clock that scripts read.
class HostClock {
  public:
    // Milliseconds since 1970-01-01 00:00 UTC.
    static int64_t currentTimeMillis();
};
