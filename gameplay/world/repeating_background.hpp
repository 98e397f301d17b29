#pragma once
// RepeatingBackground: a background panel that leapfrogs the camera. When the panel is a full
// width behind the main camera it jumps two widths to the right, so two equal panels placed side
// by side cover the view forever. The width is its own box collider's, taken when it wakes.
#include "engine/core/core.hpp"

namespace sd { class BoxCollider2D; class Camera; }

class RepeatingBackground : public sd::Behaviour<RepeatingBackground> {
public:
    sd::Ref<sd::BoxCollider2D> groundCollider;
    float groundHorizontalLength = 0;

    void awake() override;
    void lateUpdate() override;

private:
    void repositionBackground();

    sd::Ref<sd::Camera> m_camera; // the main camera, looked up again only when it is gone
};
