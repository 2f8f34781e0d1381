#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TestEnv.h"
#include "LocalTimeCache.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point At(int64_t ms) {
    return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(milliseconds(ms)));
}

// Sets the process's time zone for one test and puts the old one back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        SetTestEnv("TZ", zone);
        tzset();
    }
    ~ZoneScope() {
        if (m_had)
            SetTestEnv("TZ", m_old);
        else
            UnsetTestEnv("TZ");
        tzset();
    }

  private:
    std::string m_old;
    bool m_had = false;
};

// The cached clock gives the values of the calendar conversion done on every call, in zones with and
// without daylight saving, around its switches, within one second and across seconds, before the epoch.
TEST(LocalTimeCache, SameValuesAsTheConversionOnEveryCall) {
    const char* zones[] = {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0", "<+0530>-5:30", "<-0930>9:30"};
    // Milliseconds since the epoch, in the order a clock reads them.
    const int64_t times[] = {
        -1500,         -1000,         -999,          -1,            0,             1,
        999,           1000,          1001,          1773, // the first seconds, no zone file needed
        1772953199000, 1772953199500, 1772953199999, 1772953200000, 1772953200001, 1772953201000, // spring
        1793512799000, 1793512799999, 1793512800000, 1793516399999, 1793516400000, 1793516400001, // autumn
        1700000000123, 1700000000123, 1700000000124, 1700000000999, 1700000001000,
    };
    for (const char* zone : zones) {
        ZoneScope scope(zone);
        LocalTimeCache kept;
        for (int64_t ms : times) {
            LocalTimeCache fresh;
            EXPECT_EQ(kept.Ms(At(ms)), LocalTimeCache::Uncached(At(ms))) << zone << " at " << ms;
            EXPECT_EQ(fresh.Ms(At(ms)), LocalTimeCache::Uncached(At(ms))) << zone << " at " << ms;
        }
        // A clock set back returns to the earlier values.
        EXPECT_EQ(kept.Ms(At(1000)), LocalTimeCache::Uncached(At(1000))) << zone;
    }
}

// The values themselves: the calendar conversion of a whole second is that second, so the clock is
// the epoch time in milliseconds (milliseconds before the epoch count back from the whole second).
TEST(LocalTimeCache, PinnedValues) {
    ZoneScope scope("CST-8");
    LocalTimeCache cache;
    EXPECT_EQ(cache.Ms(At(1700000000123)), 1700000000123);
    EXPECT_EQ(cache.Ms(At(1700000000999)), 1700000000999);
    EXPECT_EQ(cache.Ms(At(1700000001000)), 1700000001000);
    EXPECT_EQ(cache.Ms(At(0)), 0);
    EXPECT_EQ(cache.Ms(At(-1500)), -1500);
}

} // namespace
