/*
 * Centres its object on the player, or leaves it alone without one.
 */
#include "gameplay/world/camera_follow.hpp"

void CameraFollow::update() {
    if (!player) return;
    sd::Vec3 p = player->transform().position();
    transform().setPosition({p.x, p.y, kCameraZ});
}
