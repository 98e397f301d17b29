#pragma once
// BodyLink: one Box2D body mirrored on a scene object's transform. Before a step it pushes a
// pose that code wrote into the transform onto the body (a turn by the shortest difference, so
// the body's unwrapped angle never jumps by 360); after the step it writes the body's pose back
// (world to local through the parent). A copied link is empty: copies never share a body.
#include "engine/core/math.hpp"

#include <box2d/box2d.h>

#include <cstdint>

namespace sd {

class PhysicsWorld;
class SceneObject;
class Transform;

// Freeze flags of a body; the values are the conventional bits (x and rotation together = 5).
enum class BodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
    return BodyConstraints(uint8_t(a) | uint8_t(b));
}
constexpr bool hasFlag(BodyConstraints set, BodyConstraints flag) { return (uint8_t(set) & uint8_t(flag)) != 0; }

// A value that a copy does not take over (Box2D handles belong to one component instance).
template <class T>
struct PerInstance {
    T value{};
    PerInstance() = default;
    PerInstance(const PerInstance&) {}
    PerInstance& operator=(const PerInstance&) { return *this; }
};

class BodyLink {
public:
    BodyLink() = default;
    BodyLink(const BodyLink&) {}
    BodyLink& operator=(const BodyLink&) = delete;
    ~BodyLink() { destroy(); }

    // Creates the body at the transform's world pose. `def` gives type and settings.
    void create(PhysicsWorld& world, Transform& transform, b2BodyDef def);
    void destroy();
    b2Body* body() const { return m_body; }
    explicit operator bool() const { return m_body != nullptr; }

    void setConstraints(BodyConstraints c) { m_constraints = c; }

    // Carries a pose written through the transform onto the body; cheap when nothing moved.
    void pullFromTransform();
    // Teleports the body and writes the transform in one go (angle unwrapped, in radians).
    void setPose(b2Vec2 position, float radians);
    // Frame of the step: before (code moves in, frozen axes held), after (pose out).
    void beforeStep();
    void afterStep();

    // Depth of the object in its hierarchy as last seen; parents are written back first.
    int depth() const { return m_depth; }

private:
    friend class PhysicsWorld;
    bool refreshDepth(); // true when the depth changed
    void markSynced();
    void holdFrozenAxes();

    PhysicsWorld* m_world = nullptr;
    b2Body* m_body = nullptr;
    Transform* m_transform = nullptr;
    BodyConstraints m_constraints = BodyConstraints::None;
    int m_depth = 0;
    const SceneObject* m_parent = nullptr;

    // What the transform and the body read at the last sync.
    uint64_t m_version = ~uint64_t(0);
    Vec2 m_worldPos{};
    float m_worldAngle = 0;
    b2Vec2 m_bodyPos{0, 0};
    float m_bodyAngle = 0;
    b2Vec2 m_frozenAt{0, 0};
};

} // namespace sd
