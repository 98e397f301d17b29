/*
 * Turns an instant into a bounded, movable clock reading and into calendar fields. SystemClock
 * adds the shared offset to the real time through moved; localNow then adds the zone's offset and
 * breakDown splits the sum into date and time of day.
 */
#include "engine/platform/wall_clock.hpp"

#include <chrono>
#include <ctime>

namespace sd {

namespace {
// Rounds down where plain division rounds toward zero: -1 ms is day -1, leaving 86399999 ms of
// that day, not a negative time.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
void civilFromDays(int64_t z, int& year, int& month, int& day) {
    // Counts from 1 March of year 0, so a leap day ends its year. Day 0 becomes 719468: era 4,
    // year 1969, day-of-year 306, month index 10, which maps back to 1 January 1970.
    z += 719468;
    int64_t era = floorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}
} // namespace

void WallClock::addOffsetMillis(int64_t delta) {
    // A failed exchange reloads old, so moves made by several threads at once all count.
    int64_t old = m_offset.load();
    // Both within +-kLatestMillis, so the sum cannot overflow before it is bounded.
    while (!m_offset.compare_exchange_weak(old, bounded(old + bounded(delta)))) {}
}

int64_t WallClock::moved(int64_t base, int64_t offset) {
    int64_t sum = 0;
    // Overflow needs both operands to have the same sign, so the offset's sign tells which end was
    // passed.
    if (__builtin_add_overflow(base, offset, &sum)) sum = offset > 0 ? kLatestMillis : 0;
    return sum < 0 ? 0 : sum > kLatestMillis ? kLatestMillis : sum;
}

int64_t WallClock::localMillis() const {
    int64_t utc = utcMillis();
    return utc + int64_t(utcOffsetSeconds(utc)) * 1000;
}

LocalDateTime WallClock::localNow() const {
    // Read once, so the zone and the fields belong to the same instant.
    int64_t utc = utcMillis();
    int zone = utcOffsetSeconds(utc);
    return breakDown(utc + int64_t(zone) * 1000, zone);
}

LocalDateTime WallClock::breakDown(int64_t localMillis, int utcOffsetSeconds) {
    LocalDateTime t;
    int64_t days = floorDiv(localMillis, 86400000);
    int64_t msOfDay = localMillis - days * 86400000;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = int(msOfDay / 3600000);
    t.minute = int(msOfDay / 60000 % 60);
    t.second = int(msOfDay / 1000 % 60);
    t.millisecond = int(msOfDay % 1000);
    t.utcOffsetSeconds = utcOffsetSeconds;
    return t;
}

int64_t SystemClock::utcMillis() const {
    using namespace std::chrono;
    return moved(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(), offsetMillis());
}

int SystemClock::utcOffsetSeconds(int64_t utcMillis) const {
    // The zone's offset at the (possibly moved) instant, so a moved clock crosses summer time too.
    std::time_t t = std::time_t(floorDiv(utcMillis, 1000));
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int(local.tm_gmtoff);
}

} // namespace sd
