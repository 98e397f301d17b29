#include "gameplay/world/spawnable_object.hpp"

#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/particle_emitter.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tweens.hpp"

#include <cmath>

void SpawnableObject::start() {
    player = scene().find("Player");
    m_box = getComponent<sd::BoxCollider2D>();
    m_body = getComponent<sd::Rigidbody2D>();
    initSpeed();
    gateContacts(true);
}

void SpawnableObject::initSpeed() { speedX = sd::Random::range(minSpeedX, maxSpeedX); }

void SpawnableObject::update() {
    if (!isAlive) return;
    drift();
    recycle();
    gateContacts();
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
    auto* box = m_box ? m_box.get() : getComponent<sd::BoxCollider2D>();
    if (box) box->setEnabled(false);
}

void SpawnableObject::gateContacts(bool force) {
    if (!player) return;
    sd::Vec3 craft = player->transform().position();
    sd::Vec3 p = transform().position();
    bool near = std::fabs(p.x - craft.x) < contactRange && std::fabs(p.y - craft.y) < contactRange;
    if (near == m_contactLive && !force) return;
    m_contactLive = near;
    if (auto* box = m_box.get()) box->setEnabled(near);
    if (auto* body = m_body.get()) body->setSimulated(near);
}
