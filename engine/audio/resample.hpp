#pragma once
// Pitch by resampling: a clip played at pitch p is the clip read p times as fast, so it lasts
// 1/p as long and sounds p times as high. Linear interpolation is plenty for synthesised sounds.
#include <cstdint>
#include <vector>

namespace sd {

std::vector<int16_t> resampleForPitch(const std::vector<int16_t>& samples, float pitch);

} // namespace sd
