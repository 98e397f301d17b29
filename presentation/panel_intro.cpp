/*
 * Plays a panel's entrance each time it is enabled, growing its children out of `pivot` while
 * full-canvas images fade in. onEnable records the resting layout and restarts the clock; update
 * then advances the time and place computes every frame from that record, not from the previous
 * frame.
 */
#include "presentation/panel_intro.hpp"

#include "engine/ui/ui.hpp"

#include <algorithm>

void PanelIntro::onEnable() {
    // Captured on the first enable only, since place overwrites scales, positions and alphas; a
    // later capture would take a half-played entrance for the resting layout.
    if (!m_captured) {
        m_captured = true;
        m_leave = object().getComponent<sd::Afterimage>();
        if (!m_leave) m_leave = object().addComponent<sd::Afterimage>();
        for (sd::SceneObject* child : object().children()) {
            auto* image = child->getComponent<sd::UIImage>();
            if (image && image->size.x >= sd::kCanvasWidth && image->size.y >= sd::kCanvasHeight) {
                if (image->color().a > 0) m_veils.push_back({image, image->color().a});
                continue;
            }
            const sd::Transform& t = child->transform();
            m_rest.push_back({child, t.localPosition(), t.localScale(), child->getComponent<sd::Selectable>() != nullptr});
        }
    }
    if (sd::Afterimage* leave = m_leave.get()) {
        leave->pivot = pivot;
        // For example, a `fromScale` of 0.8 gives an end scale of 1 - 0.2 * 0.7 = 0.86.
        leave->endScale = 1 - (1 - fromScale) * 0.7f; // a shorter way than in: going out is quicker
    }
    m_elapsed = 0;
    // Applied at once, so the panel is not drawn at its resting size before the first update.
    place(0);
}

void PanelIntro::update() {
    if (settled()) return;
    m_elapsed += float(sd::Time::unscaledDeltaTime());
    place(std::clamp((m_elapsed - delay) / duration, 0.0f, 1.0f));
}

void PanelIntro::place(float progress) {
    // Halfway through, eased is already 1 - 0.125 = 0.875.
    float eased = 1 - (1 - progress) * (1 - progress) * (1 - progress); // out cubic: quick, then settling
    bool waiting = m_elapsed < delay;
    // A scale of zero keeps the children out of sight until the delay is over.
    float s = waiting ? 0 : fromScale + (1 - fromScale) * eased;
    // The veils run 1.5 times as fast and reach their full alpha at two thirds of the progress.
    for (const Veil& v : m_veils)
        if (sd::UIImage* image = v.image.get()) image->setColor(image->color().withAlpha(v.alpha * std::min(1.0f, progress * 1.5f)));
    for (const Rest& r : m_rest) {
        sd::SceneObject* o = r.object.get();
        if (!o) continue;
        if (!r.inPlace)
            o->transform().setLocalPosition(
                {pivot.x + (r.position.x - pivot.x) * s, pivot.y + (r.position.y - pivot.y) * s, r.position.z});
        o->transform().setLocalScale({r.scale.x * s, r.scale.y * s, r.scale.z});
    }
}
