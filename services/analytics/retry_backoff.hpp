#pragma once
// RetryBackoff: how long the uploader waits after each failed attempt. The wait doubles per
// failure up to a ceiling, and each wait is drawn at random from its upper half so that many
// devices that lost the server at once do not come back in step.
#include <chrono>
#include <cstdint>
#include <random>

class RetryBackoff {
public:
    RetryBackoff(std::chrono::milliseconds base, std::chrono::milliseconds max, uint64_t seed)
        : m_base(base), m_max(max), m_random(seed) {}

    std::chrono::milliseconds next() {
        int64_t ceiling = m_base.count();
        for (int i = 0; i < m_failures && ceiling < m_max.count(); ++i) ceiling *= 2;
        ceiling = std::min<int64_t>(ceiling, m_max.count());
        ++m_failures;
        std::uniform_int_distribution<int64_t> pick(ceiling / 2, ceiling);
        return std::chrono::milliseconds(pick(m_random));
    }
    void reset() { m_failures = 0; }
    int failures() const { return m_failures; }

private:
    std::chrono::milliseconds m_base, m_max;
    std::mt19937_64 m_random;
    int m_failures = 0;
};
