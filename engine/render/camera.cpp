/*
 * Keeps cameras in a registry, maps points between world, canvas and output pixels, and picks the
 * main camera. The mappings share viewCentre and visibleHeight, so position and size alone decide
 * the view.
 */
#include "engine/render/camera.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/registry.hpp"

namespace sd {

Camera::~Camera() { Registry<Camera>::remove(this); }
void Camera::awake() { Registry<Camera>::add(this); }
void Camera::onDestroy() { Registry<Camera>::remove(this); }

Vec2 Camera::viewCentre() const {
    Vec3 p = transform().position();
    return {p.x, p.y};
}

Vec2 Camera::worldToScreen(Vec3 world) const {
    Vec2 c = viewCentre();
    // Height sets the scale for both axes: size 5 shows 10 units over 1920 pixels, 192 each, so
    // one unit right of centre is x 540 + 192 = 732.
    float ppu = kCanvasHeight / visibleHeight();
    return {(world.x - c.x) * ppu + kCanvasWidth / 2, (world.y - c.y) * ppu + kCanvasHeight / 2};
}

Vec3 Camera::screenToWorld(Vec2 screen) const {
    Vec2 c = viewCentre();
    float upp = visibleHeight() / kCanvasHeight;
    return {(screen.x - kCanvasWidth / 2) * upp + c.x, (screen.y - kCanvasHeight / 2) * upp + c.y, 0};
}

Affine Camera::worldToOutput(const Viewport& v) const {
    Vec2 c = viewCentre();
    float ppu = v.h / visibleHeight();
    // y flips: world up is output up, and output rows grow downward.
    return {ppu, 0, 0, -ppu, v.x + v.w / 2 - c.x * ppu, v.y + v.h / 2 + c.y * ppu};
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? main(*e) : nullptr;
}

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* cam : Registry<Camera>::items()) {
        // Registered cameras may belong to another engine, so each is matched by address.
        if (!cam->awoken() || !cam->isActiveAndEnabled() || &cam->scene().engine() != &engine) continue;
        if (cam->object().tag() == "MainCamera") return cam;
        if (!first) first = cam;
    }
    // Null when no camera qualifies.
    return first;
}

} // namespace sd
