/*
 * Times and shapes the fade of a hidden object's picture: disabling stamps the moment, leaving()
 * turns it into progress, and the canvas feeds that to the opacity and motion functions.
 */
#include "engine/ui/afterimage.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_element.hpp"

namespace sd {

void Afterimage::onDisable() {
    // Reads m_shown before it is cleared; -1 means there is no picture to let go.
    m_hiddenAt = m_shown ? Time::unscaledTime() : -1;
    m_shown = false;
}

std::optional<float> Afterimage::leaving() const {
    // The duration check also guards the division below.
    if (m_hiddenAt < 0 || duration <= 0 || object().activeSelf()) return std::nullopt;
    float progress = float(Time::unscaledTime() - m_hiddenAt) / duration;
    if (progress >= 1) return std::nullopt;
    return progress < 0 ? 0 : progress;
}

// In quad: the picture lets go gently, then quickly.
float Afterimage::opacityAt(float progress) { return 1 - progress * progress; }

Affine Afterimage::childMotionAt(float progress, const SceneObject& child) const {
    if (auto* e = child.getComponent<UIElement>(); e && e->size.x >= kCanvasWidth && e->size.y >= kCanvasHeight)
        return {};
    // With endScale 0.9, progress 0.5 gives 1 - 0.1 * 0.25 = 0.975.
    float s = 1 + (endScale - 1) * progress * progress;
    return Affine::translate(pivot) * Affine::scale({s, s}) * Affine::translate({-pivot.x, -pivot.y});
}

} // namespace sd
