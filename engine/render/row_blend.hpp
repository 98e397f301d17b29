#pragma once
// One row of a straight-alpha ARGB image blended onto opaque 32-bit RGB pixels as SDL's copy of a
// run-length encoded image blends it: alpha 0 leaves the pixel, 255 replaces it, and between,
// each channel moves by (source - destination) * alpha >> 8 and the result is opaque. Eight or
// four pixels at a time where the processor has the vectors for it, with the same integer steps.
#include "engine/render/render_backend.hpp"

#include <cstddef>
#include <cstdint>

namespace sd {

void blendRow(const uint32_t* src, uint32_t* dst, int count);

// A constant colour over a run of pixels, byte lane by byte lane: (pixel * mul + add) >> 8, eight
// pixels at a time where the processor has the vectors for it. Returns how many it blended from
// the start (a multiple of eight; none without those vectors), the caller blends the rest.
int blendConstantEight(uint8_t* pixels, int count, const uint16_t add[4], const uint16_t mul[4]);
// The same over many runs of one colour (a shape's rows), each clipped to `box` (x0, y0, x1, y1)
// of 32-bit pixels `pitch` bytes a row apart. False, with nothing done, without the vectors.
bool blendConstantRuns(uint8_t* pixels, size_t pitch, const int box[4], const PixelRect* runs, int count,
                       const uint16_t add[4], const uint16_t mul[4]);

} // namespace sd
