/*
 * Builds one box fixture from size, offset and the transform's world pose, and hangs it on a
 * Rigidbody2D found above or on a static body of its own. Enabling attaches and disabling
 * detaches; the setters do both in turn, but only while a fixture exists, so values set on a
 * disabled collider wait for the next attach. The attached rigidbody is told through applyMass
 * whenever a fixture is added or removed.
 */
#include "engine/physics/box_collider_2d.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {
// Box2D cannot hold a box of no area; a flat collider becomes a very thin one.
constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;
} // namespace

BoxCollider2D::~BoxCollider2D() { detach(); }

Rigidbody2D* BoxCollider2D::attachedRigidbody() const { return m_attachedTo.value.get(); }

void BoxCollider2D::setSize(Vec2 size) {
    m_size = size;
    if (hasFixture()) rebuild();
}

void BoxCollider2D::setOffset(Vec2 offset) {
    m_offset = offset;
    if (hasFixture()) rebuild();
}

void BoxCollider2D::setIsTrigger(bool on) {
    if (m_isTrigger == on) return;
    m_isTrigger = on;
    if (hasFixture()) rebuild();
}

// Only forgets the pointers and makes no Box2D call; a later detach then finds no fixture to
// destroy.
void BoxCollider2D::fixtureLost() {
    m_fixture.value = nullptr;
    m_attachedTo.value.reset();
}

void BoxCollider2D::rebuild() {
    detach();
    attach();
}

void BoxCollider2D::attach() {
    if (hasFixture() || !isActiveAndEnabled()) return;
    Rigidbody2D* rb = getComponentInParent<Rigidbody2D>();
    b2Body* body = nullptr;
    if (rb) {
        m_ownBody.destroy();
        body = rb->body();
    } else {
        if (!m_ownBody) {
            PhysicsWorld* world = PhysicsWorld::of(*this);
            if (!world) return;
            b2BodyDef def;
            def.type = b2_staticBody;
            m_ownBody.create(*world, transform(), def);
        }
        // The body has to match the transform here, because the box is measured in the body's
        // frame below.
        m_ownBody.pullFromTransform();
        body = m_ownBody.body();
    }
    if (!body) return;

    // The box in the body's frame: the collider may sit on a child of the body's object.
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    // The absolute value keeps mirrored objects valid: size 2 at scale -3 gives a half extent of
    // 3.
    float hx = std::max(std::fabs(m_size.x * scale.x) * 0.5f, kMinHalfExtent);
    float hy = std::max(std::fabs(m_size.y * scale.y) * 0.5f, kMinHalfExtent);
    Vec2 centre = t.transformPoint(m_offset);
    b2Vec2 local = b2MulT(body->GetTransform(), b2Vec2(centre.x, centre.y));
    // The body's angle is unwrapped, so it is wrapped before comparing: a body at 350 degrees and
    // a collider at 10 give a box turned by 20.
    float angle = deltaAngle(wrapAngle(body->GetAngle() * kRadToDeg), t.eulerZ()) * kDegToRad;
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, local, angle);

    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1;
    fd.friction = kFriction;
    fd.restitution = 0;
    fd.isSensor = m_isTrigger;
    // PhysicsWorld casts this back to a BoxCollider2D when a contact begins, so it must hold
    // exactly that type.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_fixture.value = body->CreateFixture(&fd);
    m_attachedTo.value = rb;
    if (rb) rb->applyMass();
}

void BoxCollider2D::detach() {
    if (b2Fixture* f = m_fixture.value) {
        // Cleared first, so hasFixture() already reads false during the calls below.
        m_fixture.value = nullptr;
        f->GetBody()->DestroyFixture(f);
        if (Rigidbody2D* rb = m_attachedTo.value.get()) rb->applyMass();
    }
    m_attachedTo.value.reset();
    // Comes after the fixture is destroyed, since destroying a body frees its fixtures and f would
    // dangle.
    m_ownBody.destroy();
}

} // namespace sd
