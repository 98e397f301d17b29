#include "presentation/panel_intro.hpp"

#include "engine/ui/ui.hpp"

#include <algorithm>

void PanelIntro::onEnable() {
    if (!m_captured) {
        m_captured = true;
        for (sd::SceneObject* child : object().children()) {
            auto* image = child->getComponent<sd::UIImage>();
            if (image && image->size.x >= sd::kCanvasWidth && image->size.y >= sd::kCanvasHeight) continue;
            const sd::Transform& t = child->transform();
            m_rest.push_back({child, t.localPosition(), t.localScale(), child->getComponent<sd::Selectable>() != nullptr});
        }
    }
    m_elapsed = 0;
    place(0);
}

void PanelIntro::update() {
    if (settled()) return;
    m_elapsed += float(sd::Time::unscaledDeltaTime());
    place(std::min(1.0f, m_elapsed / duration));
}

void PanelIntro::place(float progress) {
    float eased = 1 - (1 - progress) * (1 - progress) * (1 - progress); // out cubic: quick, then settling
    float s = fromScale + (1 - fromScale) * eased;
    for (const Rest& r : m_rest) {
        sd::SceneObject* o = r.object.get();
        if (!o) continue;
        if (!r.inPlace)
            o->transform().setLocalPosition(
                {pivot.x + (r.position.x - pivot.x) * s, pivot.y + (r.position.y - pivot.y) * s, r.position.z});
        o->transform().setLocalScale({r.scale.x * s, r.scale.y * s, r.scale.z});
    }
}
