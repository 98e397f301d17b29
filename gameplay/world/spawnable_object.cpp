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
    if (player) gateContacts(transform().position(), player->transform().position(), true);
}

void SpawnableObject::initSpeed() { speedX = sd::Random::range(minSpeedX, maxSpeedX); }

namespace {
// Drifting objects and the craft usually sit at the scene's root, where the world pose is the
// local one: read it without composing parents.
sd::Vec3 worldPosition(const sd::SceneObject& o) {
    return o.parent() ? o.transform().position() : o.transform().localPosition();
}
} // namespace

void SpawnableObject::update() {
    if (!isAlive) return;
    // One read and one write of the pose a frame: there are many of these objects.
    sd::SceneObject& self = object();
    sd::Transform& t = self.transform();
    bool root = self.parent() == nullptr;
    sd::Vec3 p = root ? t.localPosition() : t.position();
    float angle = root ? t.localEulerZ() : t.eulerZ();
    if (angle != m_backAngle) { // its own -x, recomputed only when it turns
        m_backAngle = angle;
        m_back = -t.right();
    }
    sd::Vec2 back = m_back * (speedX * sd::Time::deltaTime());
    p.x += back.x;
    p.y += back.y;
    if (sd::SceneObject* craft = player.get()) {
        sd::Vec3 c = worldPosition(*craft);
        if (p.x < c.x - kRecycleDistance) {
            p.x = c.x + kRecycleDistance; // same height and depth, a new speed
            initSpeed();
        }
        gateContacts(p, c);
    }
    if (root) t.setLocalPosition(p);
    else t.setPosition(p);
}

void SpawnableObject::onCollisionEnter(const sd::ContactReport& report) {
    if (!report.other || report.other->name() != "Player") return;
    if (isDestructible) burst();
    if (isColectible) vanish();
}

void SpawnableObject::burst() {
    if (sd::SceneObject* child = object().child(0)) {
        child->setActive(true); // a level may keep the burst hidden until it is needed
        if (auto* emitter = child->getComponent<sd::ParticleEmitter>()) emitter->play();
    }
    disableCollider();
    isAlive = false;
    auto* sprite = getComponent<sd::SpriteRenderer>();
    if (!sprite) sprite = getComponentInChildren<sd::SpriteRenderer>(true);
    // By id, not reference: the callback stays small enough to need no heap.
    sd::ObjectId self = object().objectId();
    auto gone = [self] {
        if (auto* o = static_cast<sd::SceneObject*>(sd::ObjectRegistry::resolve(self))) o->destroy();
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

void SpawnableObject::gateContacts(sd::Vec3 p, sd::Vec3 craft, bool force) {
    bool near = std::fabs(p.x - craft.x) < contactRange && std::fabs(p.y - craft.y) < contactRange;
    if (near == m_contactLive && !force) return;
    m_contactLive = near;
    if (auto* box = m_box.get()) box->setEnabled(near);
    if (auto* body = m_body.get()) body->setSimulated(near);
}
