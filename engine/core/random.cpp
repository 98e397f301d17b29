/*
 * Produces a repeatable number sequence: a seed is spread over two state words, each draw advances
 * them, and the range functions scale the result. Random forwards to the current engine's source,
 * so its callers share one sequence and an extra draw shifts what later callers get.
 */
#include "engine/core/random.hpp"

#include "engine/core/engine.hpp"

namespace sd {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}

void RandomSource::reseed(uint64_t seed) {
    m_state[0] = splitmix(seed);
    // splitmix advances seed through its reference, so the second word differs from the first.
    m_state[1] = splitmix(seed);
}

uint32_t RandomSource::nextU32() {
    // xorshift128+
    uint64_t s1 = m_state[0];
    const uint64_t s0 = m_state[1];
    m_state[0] = s0;
    s1 ^= s1 << 23;
    m_state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return uint32_t((m_state[1] + s0) >> 32);
}

float RandomSource::range(float min, float max) {
    double u = double(nextU32()) / 4294967295.0; // both ends reachable
    return float(min + (double(max) - double(min)) * u);
}

int RandomSource::rangeInt(int min, int maxExclusive) {
    // An empty or reversed range returns without a draw, leaving the sequence where it was.
    if (maxExclusive <= min) return min;
    // The subtraction is done in 64 bits because the full int range does not fit in an int. For
    // min -3 and maxExclusive 4 the span is 7, and a draw of 12 gives -3 + 5 = 2.
    uint32_t span = uint32_t(int64_t(maxExclusive) - min);
    return int(int64_t(min) + int64_t(nextU32() % span));
}

float Random::range(float min, float max) { return Engine::current()->random().range(min, max); }
int Random::rangeInt(int min, int maxExclusive) { return Engine::current()->random().rangeInt(min, maxExclusive); }
float Random::value() { return Engine::current()->random().value(); }

} // namespace sd
