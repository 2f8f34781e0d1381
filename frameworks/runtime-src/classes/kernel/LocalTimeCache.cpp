#include "LocalTimeCache.h"

#include <mutex>

namespace {
// Whole seconds as time_t counts them, and the milliseconds beyond (negative before the epoch).
void Split(std::chrono::system_clock::time_point now, std::time_t* seconds, int64_t* millis) {
    using namespace std::chrono;
    *seconds = system_clock::to_time_t(now);
    *millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
}
} // namespace

int64_t LocalTimeCache::LocalSeconds(std::time_t seconds) {
    // localtime keeps its result in shared storage; threads take turns.
    static std::mutex calendarMutex;
    std::lock_guard<std::mutex> lock(calendarMutex);
    // Windows' C library converts no time before the epoch (null) and gives none back (-1): the
    // seconds then stand as they are, which is what a round trip gives wherever it works.
    const std::tm* converted = std::localtime(&seconds);
    if (!converted) return static_cast<int64_t>(seconds);
    std::tm local = *converted;
    const std::time_t back = std::mktime(&local);
    return static_cast<int64_t>(back == -1 && seconds != -1 ? seconds : back);
}

int64_t LocalTimeCache::Uncached(std::chrono::system_clock::time_point now) {
    std::time_t seconds;
    int64_t millis;
    Split(now, &seconds, &millis);
    return LocalSeconds(seconds) * 1000 + millis;
}

int64_t LocalTimeCache::Ms(std::chrono::system_clock::time_point now) {
    std::time_t seconds;
    int64_t millis;
    Split(now, &seconds, &millis);
    if (!m_bValid || seconds != m_second) {
        m_localSecond = LocalSeconds(seconds);
        m_second = seconds;
        m_bValid = true;
    }
    return m_localSecond * 1000 + millis;
}
