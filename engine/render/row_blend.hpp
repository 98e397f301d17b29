#pragma once
// One row of a straight-alpha ARGB image blended onto opaque 32-bit RGB pixels as SDL's copy of a
// run-length encoded image blends it: alpha 0 leaves the pixel, 255 replaces it, and between,
// each channel moves by (source - destination) * alpha >> 8 and the result is opaque. Four
// pixels at a time where the processor has the vectors for it, with the same integer steps.
#include <cstdint>

namespace sd {

void blendRow(const uint32_t* src, uint32_t* dst, int count);

} // namespace sd
