#pragma once
// LabelAtViewEdge: keeps a line's label `margin` world units inside the right edge of the view,
// wherever the craft is, so a long label ("Recorde 129") ends on screen. It runs after the camera
// has moved and before ClearOfHud fades the label.
#include "engine/core/core.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/viewport.hpp"

class LabelAtViewEdge : public sd::Behaviour<LabelAtViewEdge> {
public:
    float margin = 0.35f;
    LabelAtViewEdge() { setExecutionOrder(9000); }
    void lateUpdate() override {
        sd::Camera* cam = sd::Camera::main();
        if (!cam) return;
        sd::Vec3 p = transform().position();
        p.x = cam->transform().position().x + cam->orthographicSize() * sd::kCanvasWidth / sd::kCanvasHeight - margin;
        transform().setPosition(p);
    }
};
