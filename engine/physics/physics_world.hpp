#pragma once
// PhysicsWorld: the engine system owning the Box2D world (gravity 0, -9.81). A fixed step pushes
// code moves into the bodies, steps, writes poses back, then dispatches the begin contacts the
// listener only recorded: to every alive, enabled component of both objects, skipping a report
// whose object was destroyed or collider disabled earlier in the batch. A report's normal points
// from the other collider toward the receiver; relativeVelocity is the other's minus the own.
#include "engine/core/contact.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/body_link.hpp"

#include <box2d/box2d.h>

#include <vector>

namespace sd {

class BoxCollider2D;
class Component;
class Rigidbody2D;

class PhysicsWorld : public EngineSystem, private b2ContactListener {
public:
    static constexpr float kGravity = -9.81f;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the engine that owns `component`'s scene; null (and one warning) without one.
    static PhysicsWorld* of(const Component& component);

    void fixedStep(Engine& engine, float dt) override;

    b2World& b2() { return m_world; }
    bool locked() const { return m_world.IsLocked(); }
    size_t bodyCount() const { return m_links.size(); }

private:
    friend class BodyLink;
    struct Recorded {
        Ref<BoxCollider2D> a, b;
        bool trigger = false;
        Vec2 point{}, normal{}, velocityA{}, velocityB{};
    };

    void BeginContact(b2Contact* contact) override;
    void addLink(BodyLink* link);
    void removeLink(BodyLink* link);
    void destroyBody(b2Body* body);
    void sortByDepthIfNeeded();
    void dispatch();
    struct Side {
        BoxCollider2D* own;
        BoxCollider2D* other;
        Rigidbody2D* body; // the body the collider belongs to, whose object hears it too
    };
    void deliver(const Recorded& r, const Side& side, bool isA);

    b2World m_world;
    std::vector<BodyLink*> m_links;
    std::vector<b2Body*> m_deferredDestroy;
    std::vector<Recorded> m_recorded, m_dispatching;
    bool m_orderDirty = false;
};

} // namespace sd
