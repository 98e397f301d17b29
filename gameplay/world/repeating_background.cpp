/*
 * Measures the panel once on waking, then compares it with the camera in each late update and
 * moves it by at most one jump. Without a collider the width stays 0, which keeps the later step
 * idle.
 */
#include "gameplay/world/repeating_background.hpp"

#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/camera.hpp"

void RepeatingBackground::awake() {
    groundCollider = getComponent<sd::BoxCollider2D>();
    if (!groundCollider) {
        sd::Log::warn("RepeatingBackground on \"" + object().name() + "\" has no box collider; it stays put");
        return;
    }
    groundHorizontalLength = groundCollider->size().x * transform().lossyScale().x;
}

void RepeatingBackground::lateUpdate() {
    if (groundHorizontalLength <= 0) return;
    if (!m_camera) m_camera = sd::Camera::main();
    sd::Camera* cam = m_camera.get();
    if (!cam) return;
    // With a width of 20 and the camera at 100, a panel at 79 is 21 behind and jumps to 119.
    if (transform().position().x - cam->transform().position().x < -groundHorizontalLength) repositionBackground();
}

void RepeatingBackground::repositionBackground() {
    sd::Vec3 p = transform().position();
    transform().setPosition({p.x + 2.0f * groundHorizontalLength, p.y, 0});
}
