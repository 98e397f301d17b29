/*
 * Computes easing curves through tweeny, run from 0 to 1 so that the result is the eased fraction
 * itself.
 */
#include "engine/tween/ease.hpp"

#include <tweeny/easing.h>

namespace sd {

float eased(Ease ease, float t) {
    // The ends bypass the curve, so they come out exact.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::InOutElastic: return E::elasticInOut.run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

} // namespace sd
