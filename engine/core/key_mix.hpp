#pragma once
// Keys of cached images, and the looks the changed areas compare, are built by folding values in
// one at a time. A plain multiply carries a difference only towards the high bits, and values
// that differ in sign met on one key that way: a craft rocked one way was shown with the image
// of the other. Each value goes through a full 64-bit mix instead.
#include <cstdint>
#include <cstring>

namespace sd {

inline uint64_t keyMix(uint64_t h, uint64_t v) {
    uint64_t x = h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// A float by its bits: -0 and 0 are different looks, as before.
inline uint64_t keyMix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return keyMix(h, uint64_t(bits));
}

} // namespace sd
