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
    std::tm local = *std::localtime(&seconds);
    return static_cast<int64_t>(std::mktime(&local));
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
