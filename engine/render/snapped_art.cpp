#include "engine/render/snapped_art.hpp"

#include <cmath>

namespace sd {

bool SnappedArt::steady(const Draw& draw) {
    const Affine& t = draw.transform();
    const long frame = draw.backend().stats().frames;
    // As finely as the layers' keys tell scales apart.
    const int32_t linear[4] = {int32_t(std::lround(t.a * 1000.0f)), int32_t(std::lround(t.b * 1000.0f)),
                               int32_t(std::lround(t.c * 1000.0f)), int32_t(std::lround(t.d * 1000.0f))};
    const bool first = m_since < 0;
    bool same = !first;
    for (int i = 0; i < 4; ++i) {
        same = same && linear[i] == m_linear[i];
        m_linear[i] = linear[i];
    }
    // The first scale is taken as steady: a zoom only ever changes one seen before.
    if (!same) m_since = first ? frame - 1 : frame;
    return frame != m_since;
}

} // namespace sd
