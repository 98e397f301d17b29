#include "gameplay/world/spawnable_object.hpp"

#include "engine/physics/box_collider_2d.hpp"
#include "engine/render/particle_emitter.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tweens.hpp"

void SpawnableObject::start() {
    player = scene().find("Player");
    initSpeed();
}

void SpawnableObject::initSpeed() { speedX = sd::Random::range(minSpeedX, maxSpeedX); }

void SpawnableObject::update() {
    if (!isAlive) return;
    drift();
    recycle();
}

void SpawnableObject::drift() {
    sd::Vec2 back = -transform().right() * (speedX * sd::Time::deltaTime());
    transform().translate({back.x, back.y, 0});
}

void SpawnableObject::recycle() {
    if (!player) return;
    float craftX = player->transform().position().x;
    sd::Vec3 p = transform().position();
    if (p.x >= craftX - kRecycleDistance) return;
    transform().setPosition({craftX + kRecycleDistance, p.y, p.z});
    initSpeed();
}

void SpawnableObject::onCollisionEnter(const sd::ContactReport& report) {
    if (!report.other || report.other->name() != "Player") return;
    if (isDestructible) burst();
    if (isColectible) vanish();
}

void SpawnableObject::burst() {
    if (sd::SceneObject* child = object().child(0))
        if (auto* emitter = child->getComponent<sd::ParticleEmitter>()) emitter->play();
    disableCollider();
    isAlive = false;
    auto* sprite = getComponent<sd::SpriteRenderer>();
    if (!sprite) sprite = getComponentInChildren<sd::SpriteRenderer>(true);
    sd::Ref<sd::SceneObject> self(&object());
    auto gone = [self] {
        if (self) self->destroy();
    };
    if (!sprite) {
        gone();
        return;
    }
    sd::tween::fade(sprite, 0.0f, kDroneFadeTime).onComplete(gone);
}

void SpawnableObject::vanish() {
    disableCollider();
    object().destroy();
    isAlive = false;
}

void SpawnableObject::disableCollider() {
    if (auto* box = getComponent<sd::BoxCollider2D>()) box->setEnabled(false);
}
