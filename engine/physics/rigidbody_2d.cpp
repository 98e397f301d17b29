#include "engine/physics/rigidbody_2d.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/physics_world.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sd {

namespace {
b2BodyType toB2(BodyType type) {
    switch (type) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}
constexpr float kMinMass = 0.0001f;
} // namespace

b2Body* Rigidbody2D::existing() const {
    if (!m_link) return nullptr;
    m_link.pullFromTransform();
    return m_link.body();
}

b2Body* Rigidbody2D::body() {
    if (b2Body* b = existing()) return b;
    PhysicsWorld* world = PhysicsWorld::of(*this);
    if (!world) return nullptr;
    b2BodyDef def;
    def.type = toB2(m_type);
    def.gravityScale = m_gravityScale;
    def.linearDamping = m_drag;
    def.angularDamping = m_angularDrag;
    def.fixedRotation = hasFlag(m_constraints, BodyConstraints::FreezeRotation);
    def.linearVelocity.Set(m_velocity.x, m_velocity.y);
    def.angularVelocity = m_angularVelocity * kDegToRad;
    // Made before its awake (first use while the level is built): it joins the step at awake.
    def.enabled = m_simulated && awoken() && isActiveAndEnabled();
    // Never asleep: a trigger moved onto a resting body must still report.
    def.allowSleep = false;
    m_link.create(*world, transform(), def);
    if (!m_link) return nullptr;
    m_link.setConstraints(m_constraints);
    applyMass();
    adoptColliders();
    return m_link.body();
}

void Rigidbody2D::awake() { body(); }

void Rigidbody2D::onDestroy() { releaseBody(true); }

Rigidbody2D::~Rigidbody2D() { releaseBody(false); }

void Rigidbody2D::releaseBody(bool reattach) {
    if (!m_link) return;
    // The fixtures die with the body; colliders that stay enabled move to a body of their own.
    std::vector<BoxCollider2D*> orphans;
    for (b2Fixture* f = m_link.body()->GetFixtureList(); f; f = f->GetNext())
        if (auto* c = reinterpret_cast<BoxCollider2D*>(f->GetUserData().pointer)) {
            c->fixtureLost();
            orphans.push_back(c);
        }
    m_link.destroy();
    if (!reattach) return; // from the destructor: neighbours may be gone already
    for (BoxCollider2D* c : orphans)
        if (c->isActiveAndEnabled()) c->attach();
}

// Colliders that woke before this body existed joined a body of their own (or a parent's).
void Rigidbody2D::adoptColliders() {
    for (BoxCollider2D* c : object().getComponentsInChildren<BoxCollider2D>(true)) {
        if (!c->awoken() || !c->isActiveAndEnabled() || c->attachedRigidbody() == this) continue;
        if (c->getComponentInParent<Rigidbody2D>() == this) c->rebuild();
    }
}

void Rigidbody2D::applyEnabled() {
    b2Body* b = existing();
    if (!b) return;
    bool want = m_simulated && awoken() && isActiveAndEnabled();
    if (b->IsEnabled() != want) b->SetEnabled(want);
}

// Mass is set by hand (default 1) whatever the colliders' areas; inertia scales along.
void Rigidbody2D::applyMass() {
    b2Body* b = m_link.body();
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float ratio = md.mass > 0 ? m_mass / md.mass : 1.0f;
    md.mass = m_mass;
    md.I *= ratio;
    b->SetMassData(&md);
}

void Rigidbody2D::setBodyType(BodyType type) {
    m_type = type;
    if (b2Body* b = existing()) {
        b->SetType(toB2(type));
        applyMass();
    }
}

void Rigidbody2D::setGravityScale(float scale) {
    m_gravityScale = scale;
    if (b2Body* b = existing()) {
        b->SetGravityScale(scale);
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
}

void Rigidbody2D::setDrag(float drag) {
    m_drag = drag;
    if (b2Body* b = existing()) b->SetLinearDamping(drag);
}

void Rigidbody2D::setAngularDrag(float drag) {
    m_angularDrag = drag;
    if (b2Body* b = existing()) b->SetAngularDamping(drag);
}

void Rigidbody2D::setMass(float mass) {
    if (!(mass >= kMinMass)) {
        Log::warn("physics: a mass of " + std::to_string(mass) + " is raised to the smallest allowed");
        mass = kMinMass;
    }
    m_mass = mass;
    applyMass();
}

void Rigidbody2D::setConstraints(BodyConstraints constraints) {
    m_constraints = constraints;
    m_link.setConstraints(constraints);
    b2Body* b = existing();
    if (!b) return;
    bool freezeRotation = hasFlag(constraints, BodyConstraints::FreezeRotation);
    if (b->IsFixedRotation() != freezeRotation) {
        b->SetFixedRotation(freezeRotation); // resets the mass data
        applyMass();
    }
    setVelocity(velocity()); // drops the frozen components at once
}

void Rigidbody2D::setSimulated(bool on) {
    m_simulated = on;
    applyEnabled();
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = existing()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return m_velocity;
}

// Box2D has no guard of its own: one infinite or NaN velocity turns the body's pose and its
// contacts into NaN for good. Such a value is refused (the body keeps its motion), one line per body.
bool Rigidbody2D::refuseNonFinite(bool finite, const char* what) {
    if (finite) return false;
    if (!m_warnedNonFinite)
        Log::warn(std::string("physics: ") + what + " of \"" + object().name() + "\" is not finite; the value is ignored");
    m_warnedNonFinite = true;
    return true;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (refuseNonFinite(std::isfinite(v.x) && std::isfinite(v.y), "velocity")) return;
    if (hasFlag(m_constraints, BodyConstraints::FreezePositionX)) v.x = 0;
    if (hasFlag(m_constraints, BodyConstraints::FreezePositionY)) v.y = 0;
    m_velocity = v;
    if (b2Body* b = body()) b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = existing()) return b->GetAngularVelocity() * kRadToDeg;
    return m_angularVelocity;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (refuseNonFinite(std::isfinite(degreesPerSecond), "angular velocity")) return;
    if (hasFlag(m_constraints, BodyConstraints::FreezeRotation)) degreesPerSecond = 0;
    m_angularVelocity = degreesPerSecond;
    if (b2Body* b = body()) b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = existing()) return {b->GetPosition().x, b->GetPosition().y};
    return transform().position().xy();
}

void Rigidbody2D::setPosition(Vec2 p) {
    if (b2Body* b = body()) {
        m_link.setPose({p.x, p.y}, b->GetAngle());
        return;
    }
    transform().setPosition({p.x, p.y, transform().position().z});
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = existing()) return b->GetAngle() * kRadToDeg;
    return transform().eulerZ();
}

void Rigidbody2D::setRotation(float degrees) {
    if (b2Body* b = body()) {
        m_link.setPose(b->GetPosition(), degrees * kDegToRad);
        return;
    }
    transform().setEulerZ(degrees);
}

} // namespace sd
