#pragma once
// The one seeded random source of a run (--seed): the same seed gives the same play.
#include <cstdint>

namespace sd {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t nextU32();
    // Uniform in the closed range [min, max].
    float range(float min, float max);
    // Uniform integer in [min, maxExclusive).
    int rangeInt(int min, int maxExclusive);
    float value() { return range(0.0f, 1.0f); }
private:
    uint64_t m_state[2];
};

// The current engine's source.
struct Random {
    static float range(float min, float max);
    static int rangeInt(int min, int maxExclusive);
    static float value();
};

} // namespace sd
