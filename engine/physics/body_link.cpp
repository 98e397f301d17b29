/*
 * Keeps a Box2D body and a transform in agreement by remembering what both read at the last sync
 * and comparing against that. PhysicsWorld calls beforeStep on its links, steps, then calls
 * afterStep with parents first. Code moves therefore reach the body before the solve, and results
 * reach the transform after it. Each path that changes a pose must refresh the remembered values,
 * or the next comparison takes its own write for a new move.
 */
#include "engine/physics/body_link.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"

namespace sd {

namespace {
bool moves(const b2Body* body) { return body->IsEnabled() && body->GetType() != b2_staticBody; }
} // namespace

void BodyLink::create(PhysicsWorld& world, Transform& transform, b2BodyDef def) {
    // Runs before the lock check, so a refused call leaves the link empty instead of keeping the
    // earlier body.
    destroy();
    if (world.locked()) {
        // Only reachable from inside Box2D's step, where no game code runs.
        Log::error("a body was requested while the physics step runs; it is not made");
        return;
    }
    Vec3 p = transform.position();
    def.position.Set(p.x, p.y);
    def.angle = transform.eulerZ() * kDegToRad;
    m_world = &world;
    m_transform = &transform;
    m_body = world.b2().CreateBody(&def);
    m_parent = transform.object().parent();
    // Must precede addLink, which compares this depth with the last link's to decide whether the
    // list needs sorting.
    refreshDepth();
    markSynced();
    m_frozenAt = m_body->GetPosition();
    world.addLink(this);
}

void BodyLink::destroy() {
    if (!m_body) return;
    // Leaves the list while m_world is still set; the world may put off freeing the body if it is
    // locked, but the link forgets it at once.
    m_world->removeLink(this);
    m_world->destroyBody(m_body);
    m_body = nullptr;
    m_world = nullptr;
}

bool BodyLink::refreshDepth() {
    int depth = 0;
    for (const SceneObject* o = m_transform->object().parent(); o; o = o->parent()) ++depth;
    bool changed = depth != m_depth;
    m_depth = depth;
    return changed;
}

void BodyLink::markSynced() {
    const Transform& t = *m_transform;
    m_version = t.version();
    m_worldPos = t.position().xy();
    m_worldAngle = t.eulerZ();
    m_bodyPos = m_body->GetPosition();
    m_bodyAngle = m_body->GetAngle();
}

void BodyLink::pullFromTransform() {
    if (!m_body) return;
    Transform& t = *m_transform;
    const SceneObject* parent = t.object().parent();
    // A root object only moves through its own writes; a child also moves with its parents.
    if (!parent && !m_parent && t.version() == m_version) return;
    // Also reached by an object that has just become a root, whose m_parent and depth are still
    // the old ones. The order is only flagged here because fixedStep may be iterating the list; it
    // sorts after that loop.
    if (parent != m_parent) {
        m_parent = parent;
        if (refreshDepth()) m_world->m_orderDirty = true;
    }
    // Stored even if the world pose turns out equal, so a root whose write changed nothing, such
    // as a scale change, exits early next time.
    m_version = t.version();
    Vec2 p = t.position().xy();
    float a = t.eulerZ();
    bool moved = !(p == m_worldPos);
    bool turned = a != m_worldAngle;
    if (!moved && !turned) return;
    b2Vec2 bodyPos = moved ? b2Vec2(p.x, p.y) : m_body->GetPosition();
    float bodyAngle = m_body->GetAngle();
    // A transform turned from 350 to 10 degrees adds 20, taking a body at 350 to 370 rather than
    // back to 10.
    if (turned) bodyAngle += deltaAngle(m_worldAngle, a) * kDegToRad;
    m_body->SetTransform(bodyPos, bodyAngle);
    if (m_body->GetType() == b2_dynamicBody) m_body->SetAwake(true);
    m_worldPos = p;
    m_worldAngle = a;
    m_bodyPos = m_body->GetPosition();
    m_bodyAngle = m_body->GetAngle();
    // A move by code also sets the new place at which frozen axes are held.
    m_frozenAt = m_bodyPos;
}

void BodyLink::setPose(b2Vec2 position, float radians) {
    if (!m_body) return;
    // Picks up a pending parent change first, since markSynced does not refresh m_parent or the
    // depth.
    pullFromTransform();
    m_body->SetTransform(position, radians);
    if (m_body->GetType() == b2_dynamicBody) m_body->SetAwake(true);
    Transform& t = *m_transform;
    Vec3 current = t.position();
    // Skips equal values, so the version is not bumped and no rounding creeps in through the
    // parent conversion.
    if (current.x != position.x || current.y != position.y) t.setPosition({position.x, position.y, current.z});
    float wrapped = wrapAngle(radians * kRadToDeg);
    if (t.eulerZ() != wrapped) t.setEulerZ(wrapped);
    markSynced();
    m_frozenAt = m_bodyPos;
}

void BodyLink::beforeStep() {
    pullFromTransform();
    if (!moves(m_body)) return;
    bool fx = hasFlag(m_constraints, BodyConstraints::FreezePositionX);
    bool fy = hasFlag(m_constraints, BodyConstraints::FreezePositionY);
    if (!fx && !fy) return;
    // Taken after the pull, so a frozen axis is held where code last put it.
    m_frozenAt = m_body->GetPosition();
    b2Vec2 v = m_body->GetLinearVelocity();
    if (fx) v.x = 0;
    if (fy) v.y = 0;
    m_body->SetLinearVelocity(v);
}

void BodyLink::holdFrozenAxes() {
    bool fx = hasFlag(m_constraints, BodyConstraints::FreezePositionX);
    bool fy = hasFlag(m_constraints, BodyConstraints::FreezePositionY);
    if (!fx && !fy) return;
    // Contacts may still have pushed along a frozen axis during the solve: put it back.
    b2Vec2 p = m_body->GetPosition();
    // With only x frozen at 3 and the body pushed to (3.2, 5), this gives (3, 5).
    b2Vec2 held{fx ? m_frozenAt.x : p.x, fy ? m_frozenAt.y : p.y};
    if (held != p) m_body->SetTransform(held, m_body->GetAngle());
    b2Vec2 v = m_body->GetLinearVelocity();
    if (fx) v.x = 0;
    if (fy) v.y = 0;
    m_body->SetLinearVelocity(v);
}

// A dynamic body owns its transform's world pose: a parent's write-back just before must not
// carry a child's own body along (moves by code do, through pullFromTransform). A kinematic child
// rides on its parent, like a hitbox, and adds its own motion of the step.
void BodyLink::afterStep() {
    if (!moves(m_body)) return;
    holdFrozenAxes();
    b2Vec2 p = m_body->GetPosition();
    float a = m_body->GetAngle();
    Transform& t = *m_transform;
    bool bodyMoved = p != m_bodyPos || a != m_bodyAngle;
    if (!m_parent) {
        if (!bodyMoved) return;
        // Position and angle are written separately, so a body that only slides leaves the stored
        // angle untouched.
        if (p != m_bodyPos) t.setPosition({p.x, p.y, t.position().z});
        if (a != m_bodyAngle) t.setEulerZ(wrapAngle(a * kRadToDeg));
        markSynced();
        return;
    }
    Vec3 world = t.position();
    float angle = t.eulerZ();
    // The transform no longer reads as it did at the last sync although this link wrote nothing:
    // an ancestor's write-back moved it.
    bool carried = !(world.xy() == m_worldPos) || angle != m_worldAngle;
    if (!bodyMoved && !carried) return;
    if (m_body->GetType() == b2_kinematicBody && carried) {
        // Synced at x = 5, carried by the parent to 7, with the body itself now at 5.5: its own
        // motion is 0.5, so it ends at 7.5.
        b2Vec2 own = p - m_bodyPos;
        p = {world.x + own.x, world.y + own.y};
        a += deltaAngle(m_worldAngle, angle) * kDegToRad;
        m_body->SetTransform(p, a);
    }
    // For a dynamic child p is still the body's own pose, so this write cancels the carry by
    // changing the local position.
    t.setPosition({p.x, p.y, world.z});
    t.setEulerZ(wrapAngle(a * kRadToDeg));
    markSynced();
}

} // namespace sd
