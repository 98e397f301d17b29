/*
 * Raises or lowers a clip's pitch by stepping through its samples and blending neighbours.
 */
#include "engine/audio/resample.hpp"

#include <cmath>

namespace sd {

std::vector<int16_t> resampleForPitch(const std::vector<int16_t>& samples, float pitch) {
    if (samples.empty() || !(pitch > 0)) return {};
    size_t n = size_t(std::floor(double(samples.size()) / pitch));
    std::vector<int16_t> out(n);
    size_t last = samples.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        double at = double(i) * pitch;
        size_t k = size_t(at);
        double frac = at - double(k);
        double a = samples[k];
        // The last sample has no neighbour, so it is held: 4 samples at pitch 0.5 give 8, and
        // output 7 reads at 3.5.
        double b = samples[k < last ? k + 1 : last];
        out[i] = int16_t(std::lround(a + (b - a) * frac));
    }
    return out;
}

} // namespace sd
