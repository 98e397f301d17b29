#pragma once
// WallClock: the device's date and time, in UTC and in local time with the zone's UTC offset.
// Every clock carries an offset that is added to its time: tests and the pointer script move
// time by it, and the game sees the moved time everywhere. SystemClock
// reads the real clock and zone; TestClock stands still at a chosen instant and zone until moved.
// Readable from any thread.
#include <atomic>
#include <cstdint>

namespace sd {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1; // month and day from 1
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int utcOffsetSeconds = 0;            // local time minus UTC
    bool operator==(const LocalDateTime&) const = default;
};

class WallClock {
public:
    virtual ~WallClock() = default;

    // Unix-epoch milliseconds in UTC, the offset included.
    virtual int64_t utcMillis() const = 0;
    // How far local time is ahead of UTC at that instant, in seconds.
    virtual int utcOffsetSeconds(int64_t utcMillis) const = 0;

    // The latest instant a clock reads, 9999-12-31 23:59:59.999 UTC; the earliest is the epoch.
    // Moves past either end stop there, however far and often the clock is moved.
    static constexpr int64_t kLatestMillis = 253402300799999;

    int64_t offsetMillis() const { return m_offset.load(); }
    void setOffsetMillis(int64_t offset) { m_offset.store(bounded(offset)); }
    void addOffsetMillis(int64_t delta);

    // `base` moved by `offset`, kept inside the clock's range.
    static int64_t moved(int64_t base, int64_t offset);

    // Local wall-clock time counted as Unix-epoch milliseconds (UTC time plus the zone's offset).
    int64_t localMillis() const;
    LocalDateTime localNow() const;
    // Calendar fields of a local Unix-epoch millisecond count (proleptic Gregorian).
    static LocalDateTime breakDown(int64_t localMillis, int utcOffsetSeconds);

private:
    static int64_t bounded(int64_t offset) { return offset < -kLatestMillis ? -kLatestMillis : offset > kLatestMillis ? kLatestMillis : offset; }
    std::atomic<int64_t> m_offset{0};
};

class SystemClock final : public WallClock {
public:
    int64_t utcMillis() const override;
    int utcOffsetSeconds(int64_t utcMillis) const override;
};

class TestClock final : public WallClock {
public:
    // 2025-03-14 15:09:26 UTC: a fixed, unremarkable instant.
    static constexpr int64_t kDefaultUtcMillis = 1741964966000;

    explicit TestClock(int64_t utcMillis = kDefaultUtcMillis, int utcOffsetSeconds = 0)
        : m_utc(utcMillis), m_zone(utcOffsetSeconds) {}
    int64_t utcMillis() const override { return moved(m_utc.load(), offsetMillis()); }
    int utcOffsetSeconds(int64_t) const override { return m_zone.load(); }
    void setUtcMillis(int64_t utcMillis) { m_utc.store(utcMillis); }
    void setUtcOffsetSeconds(int seconds) { m_zone.store(seconds); }

private:
    std::atomic<int64_t> m_utc;
    std::atomic<int> m_zone;
};

} // namespace sd
