#pragma once
// FollowCameraX: keeps a world object under the camera horizontally (the water surface, far
// backdrops, the sky texts), at its own height.
#include "engine/core/core.hpp"
#include "engine/render/camera.hpp"

class FollowCameraX : public sd::Behaviour<FollowCameraX> {
public:
    void lateUpdate() override {
        sd::Camera* cam = sd::Camera::main();
        if (!cam) return;
        sd::Vec3 p = transform().position();
        p.x = cam->transform().position().x;
        transform().setPosition(p);
    }
};
