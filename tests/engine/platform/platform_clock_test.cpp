// The wall clock: local calendar time with its zone, moved by tests.
#include "engine/platform/platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace sd;

namespace {
// Both are milliseconds, the unit of clock offsets; zone offsets are in seconds, so a zone of 3600
// equals one kHour.
constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;

// Sets TZ for one test and puts the old value back.
struct ZoneScope {
    std::optional<std::string> saved;
    explicit ZoneScope(const char* tz) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("TZ")) saved = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        // A TZ that was not set is removed again, as an empty TZ is not the same as none; tzset
        // then makes the C library read the change.
        if (saved) setenv("TZ", saved->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};
} // namespace

TEST(PlatformClock, LocalTimeIsUtcPlusTheZone) {
    TestClock clock(TestClock::kDefaultUtcMillis, 3600); // 2025-03-14 15:09:26 UTC, one hour east
    EXPECT_EQ(clock.localMillis(), TestClock::kDefaultUtcMillis + kHour);
    EXPECT_EQ(clock.localNow(), (LocalDateTime{2025, 3, 14, 16, 9, 26, 0, 3600}));
}

TEST(PlatformClock, ATestMovesTheClockForEveryReader) {
    TestPlatform test;
    int64_t start = Platform::clock().localMillis();
    Platform::clock().addOffsetMillis(901 * 1000);
    EXPECT_EQ(Platform::clock().localMillis() - start, 901000);
    Platform::clock().addOffsetMillis(kDay);
    EXPECT_EQ(Platform::clock().localNow().day, 15);
    // Setting replaces the sum of the earlier moves, 901 s and one day. The hour would be 14
    // either way (14:09 or 14:24), so the offset check below is what tells the two apart.
    Platform::clock().setOffsetMillis(-kHour);
    EXPECT_EQ(Platform::clock().localNow().hour, 14);
    EXPECT_EQ(test.clock.offsetMillis(), -kHour);
}

// Instants before 1970 must round down: -1 ms is the last millisecond of the day before, not a
// negative time on day zero.
TEST(PlatformClock, CalendarBreakDownCoversEveryEra) {
    const struct { int64_t ms; LocalDateTime t; } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59, 999, 0}},
        {951782400000, {2000, 2, 29, 0, 0, 0, 0, 0}},            // a leap day of a century
        {-62135596800000, {1, 1, 1, 0, 0, 0, 0, 0}},             // the stamp's day zero
        {253402300799999, {9999, 12, 31, 23, 59, 59, 999, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(WallClock::breakDown(c.ms, 0), c.t) << c.ms;
}

TEST(PlatformClock, SystemClockIsTheRealTimePlusItsOffset) {
    SystemClock clock;
    int64_t real = std::time(nullptr) * int64_t(1000);
    // std::time drops the fraction of a second, so the clock may read up to a second more; two
    // seconds leave room for that.
    EXPECT_NEAR(double(clock.utcMillis()), double(real), 2000.0);
    clock.addOffsetMillis(10 * kDay);
    EXPECT_NEAR(double(clock.utcMillis() - real), double(10 * kDay), 2000.0);
}

TEST(PlatformClock, SystemZoneOffsetFollowsSummerTimeAtTheMovedInstant) {
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3"); // a rule, so no zone files are needed
    SystemClock clock;
    const int64_t winter = 1736942400000; // 2025-01-15 12:00 UTC
    const int64_t summer = 1752580800000; // 2025-07-15 12:00 UTC
    EXPECT_EQ(clock.utcOffsetSeconds(winter), 3600);
    EXPECT_EQ(clock.utcOffsetSeconds(summer), 7200);
    // The offset is the distance from now to the summer instant, so the zone must be looked up for
    // the moved time: 12:00 UTC plus 7200 s is 14:00, whatever the season of the run.
    clock.setOffsetMillis(summer - clock.utcMillis());
    LocalDateTime now = clock.localNow();
    EXPECT_EQ(now.utcOffsetSeconds, 7200);
    EXPECT_EQ(now.month, 7);
    EXPECT_EQ(now.hour, 14);
}
