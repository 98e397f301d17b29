#pragma once
// ParallaxX: moves a layer with a share (`follow`) of the camera's sideways motion, so far clouds
// seem to crawl. Height and depth stay the layer's own.
#include "engine/core/core.hpp"
#include "engine/render/camera.hpp"

class ParallaxX : public sd::Behaviour<ParallaxX> {
public:
    float follow = 0.5f;
    void lateUpdate() override {
        if (!m_camera) m_camera = sd::Camera::main();
        sd::Camera* cam = m_camera.get();
        if (!cam) return;
        sd::Vec3 p = transform().position();
        transform().setPosition({cam->transform().position().x * follow, p.y, p.z});
    }
private:
    sd::Ref<sd::Camera> m_camera;
};
