#pragma once
// One row of a straight-alpha ARGB image blended onto opaque 32-bit RGB pixels as SDL's copy of a
// run-length encoded image blends it: alpha 0 leaves the pixel, 255 replaces it, and between,
// each channel moves by (source - destination) * alpha >> 8 and the result is opaque. Eight or
// four pixels at a time where the processor has the vectors for it, with the same integer steps.
#include <cstdint>

namespace sd {

void blendRow(const uint32_t* src, uint32_t* dst, int count);

// A constant colour over a run of pixels, byte lane by byte lane: (pixel * mul + add) >> 8, eight
// pixels at a time where the processor has the vectors for it. Returns how many it blended from
// the start (a multiple of eight; none without those vectors), the caller blends the rest.
int blendConstantEight(uint8_t* pixels, int count, const uint16_t add[4], const uint16_t mul[4]);

} // namespace sd
