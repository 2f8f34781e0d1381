#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

// The local date and time in milliseconds since the epoch, as the socket service's clock counts it:
// the calendar conversion (localtime, then mktime) of the whole second, times 1000, plus the
// milliseconds. The conversion reads the time zone and costs system calls, so it runs only when the
// second changes; within a second the cached value serves. One cache per thread.
class LocalTimeCache {
  public:
    int64_t Ms(std::chrono::system_clock::time_point now);
    // The same value without the cache.
    static int64_t Uncached(std::chrono::system_clock::time_point now);

  private:
    static int64_t LocalSeconds(std::time_t seconds);

    bool m_bValid = false;
    std::time_t m_second = 0;
    int64_t m_localSecond = 0;
};
