#pragma once
// Easing curves of the tweens: each maps a tween's progress t in [0, 1] to an eased fraction,
// 0 at t = 0 and exactly 1 at t = 1 (in-out-elastic overshoots in between).
// Tweens that name no curve use kDefaultEase.

namespace sd {

enum class Ease { Linear, InSine, OutSine, InOutElastic, OutQuad };

constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction at progress t (clamped to [0, 1]).
float eased(Ease ease, float t);

} // namespace sd
