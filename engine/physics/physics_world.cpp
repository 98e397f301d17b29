#include "engine/physics/physics_world.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"

#include <algorithm>

namespace sd {

namespace {
BoxCollider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<BoxCollider2D*>(f->GetUserData().pointer);
}

// Box2D keeps the world's small-block allocator to itself. An explicit instantiation may name a
// private member, so this one hands it out through the friend it defines.
b2BlockAllocator& blockAllocator(b2World& world);
template <b2BlockAllocator b2World::*Member>
struct BlockAllocatorOf {
    friend b2BlockAllocator& blockAllocator(b2World& world) { return world.*Member; }
};
template struct BlockAllocatorOf<&b2World::m_blockAllocator>;
Vec2 toVec(b2Vec2 v) { return {v.x, v.y}; }

// A report is delivered only while both of its colliders still take part in contacts.
bool takesPart(const BoxCollider2D* c) {
    return c && c->isActiveAndEnabled() && c->hasFixture() && c->fixture()->GetBody()->IsEnabled();
}

void notify(SceneObject& object, const ContactReport& report, bool trigger) {
    const auto& components = object.components();
    size_t count = components.size(); // components added by a handler wait for the next report
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (trigger)
            c->onTriggerEnter(report);
        else
            c->onCollisionEnter(report);
    }
}
} // namespace

PhysicsWorld::PhysicsWorld() : m_world(b2Vec2(0, kGravity)) {
    m_world.SetContactListener(this);
    // The allocator takes a block of contacts from the heap when the first contact of the session
    // comes, which is in the middle of a play: it is taken now, and handed back for the contacts.
    b2BlockAllocator& blocks = blockAllocator(m_world);
    blocks.Free(blocks.Allocate(int32(sizeof(b2Contact))), int32(sizeof(b2Contact)));
    m_links.reserve(128);
    m_recorded.reserve(64);
    m_dispatching.reserve(64);
    m_deferredDestroy.reserve(8);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not touch its bodies or fixtures afterwards.
    for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (auto* c = colliderOf(f)) c->fixtureLost();
    for (BodyLink* link : m_links) {
        link->m_body = nullptr;
        link->m_world = nullptr;
    }
    m_world.SetContactListener(nullptr);
}

PhysicsWorld* PhysicsWorld::of(const Component& component) {
    if (auto* world = component.scene().engine().system<PhysicsWorld>()) return world;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::warn("physics: the engine has no PhysicsWorld; bodies and colliders stay inert");
    }
    return nullptr;
}

void PhysicsWorld::addLink(BodyLink* link) {
    if (!m_links.empty() && m_links.back()->depth() > link->depth()) m_orderDirty = true;
    m_links.push_back(link);
}

void PhysicsWorld::removeLink(BodyLink* link) {
    auto it = std::find(m_links.begin(), m_links.end(), link);
    if (it != m_links.end()) m_links.erase(it); // keeps the parents-first order
}

void PhysicsWorld::destroyBody(b2Body* body) {
    if (m_world.IsLocked()) {
        m_deferredDestroy.push_back(body);
        return;
    }
    m_world.DestroyBody(body);
}

void PhysicsWorld::sortByDepthIfNeeded() {
    if (!m_orderDirty) return;
    m_orderDirty = false;
    std::sort(m_links.begin(), m_links.end(), [](const BodyLink* a, const BodyLink* b) { return a->depth() < b->depth(); });
}

void PhysicsWorld::fixedStep(Engine&, float dt) {
    for (BodyLink* link : m_links) link->beforeStep();
    sortByDepthIfNeeded();
    m_world.Step(dt, kVelocityIterations, kPositionIterations);
    for (b2Body* body : m_deferredDestroy) m_world.DestroyBody(body);
    m_deferredDestroy.clear();
    // Parents first, so a child's world pose is written against its parent's new pose.
    for (BodyLink* link : m_links) link->afterStep();
    dispatch();
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    BoxCollider2D* ca = colliderOf(fa);
    BoxCollider2D* cb = colliderOf(fb);
    if (!ca || !cb) return;
    Recorded r;
    r.a = ca;
    r.b = cb;
    r.trigger = fa->IsSensor() || fb->IsSensor();
    b2Vec2 point;
    if (r.trigger) {
        // Sensors carry no manifold: the middle of the overlap stands for the point.
        const b2AABB& x = fa->GetAABB(0);
        const b2AABB& y = fb->GetAABB(0);
        b2Vec2 lower = b2Max(x.lowerBound, y.lowerBound), upper = b2Min(x.upperBound, y.upperBound);
        point = 0.5f * (lower + upper);
        b2Vec2 d = fb->GetBody()->GetWorldCenter() - fa->GetBody()->GetWorldCenter();
        if (d.Normalize() > 0) r.normal = toVec(d);
    } else {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        point = n > 1 ? 0.5f * (wm.points[0] + wm.points[1]) : wm.points[0];
        r.normal = toVec(wm.normal);
    }
    r.point = toVec(point);
    r.velocityA = toVec(fa->GetBody()->GetLinearVelocityFromWorldPoint(point));
    r.velocityB = toVec(fb->GetBody()->GetLinearVelocityFromWorldPoint(point));
    m_recorded.push_back(r);
}

void PhysicsWorld::dispatch() {
    if (m_recorded.empty()) return;
    m_dispatching.swap(m_recorded);
    for (const Recorded& r : m_dispatching) {
        // Checked per report: an earlier report of this batch may have destroyed or disabled it.
        BoxCollider2D* a = r.a.get();
        BoxCollider2D* b = r.b.get();
        if (!takesPart(a) || !takesPart(b)) continue;
        // Both sides are fixed before either hears it, so one side's handler (a drone disabling
        // its collider) never keeps the report from the other side.
        Side sideA{a, b, a->attachedRigidbody()}, sideB{b, a, b->attachedRigidbody()};
        deliver(r, sideA, true);
        deliver(r, sideB, false);
    }
    m_dispatching.clear();
}

void PhysicsWorld::deliver(const Recorded& r, const Side& side, bool isA) {
    if (!side.own->alive()) return; // destroyed by the other side's handlers: it hears nothing
    ContactReport report;
    report.other = &side.other->object();
    report.otherCollider = side.other;
    report.ownCollider = side.own;
    report.point = r.point;
    report.normal = isA ? -r.normal : r.normal;
    report.relativeVelocity = isA ? r.velocityB - r.velocityA : r.velocityA - r.velocityB;
    SceneObject& object = side.own->object();
    notify(object, report, r.trigger);
    if (side.body && &side.body->object() != &object && side.body->alive())
        notify(side.body->object(), report, r.trigger);
}

} // namespace sd
