/*
 * Scales a world text's alpha by its height in the main camera's view, keeping the unfaded colour
 * in `m_base` so that the fade does not compound from frame to frame.
 */
#include "presentation/clear_of_hud.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/world_text.hpp"

#include <algorithm>

void ClearOfHud::start() {
    m_text = object().getComponent<sd::WorldText>();
    if (m_text) m_base = m_applied = m_text->color();
}

void ClearOfHud::lateUpdate() {
    sd::Camera* cam = sd::Camera::main();
    if (!m_text || !cam) return;
    float size = cam->orthographicSize();
    float inView = (transform().position().y - (cam->transform().position().y - size)) / (2 * size);
    // At the default limits a text at 0.64 of the view gets 0.04 / 0.08, half its alpha.
    float shown = std::clamp((hiddenFrom - inView) / (hiddenFrom - fadeFrom), 0.0f, 1.0f);
    if (m_text->color() != m_applied) m_base = m_text->color();
    m_applied = m_base.withAlpha(m_base.a * shown);
    m_text->setColor(m_applied);
}
