/*
 * Composes world position, angle and scale by walking up the parent chain on each call, with
 * nothing cached, so the cost grows with depth. The setters run the same steps backwards and store
 * only local values. Points are scaled first, then rotated, then moved; the inverse functions undo
 * this in reverse order.
 */
#include "engine/core/transform.hpp"

#include "engine/core/scene_object.hpp"

namespace sd {

namespace {
Vec2 rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

Vec3 Transform::position() const {
    const SceneObject* parent = m_owner->parent();
    if (!parent) return m_localPosition;
    const Transform& pt = parent->transform();
    Vec3 ps = pt.lossyScale();
    // With the parent at (10, 0), turned 90 degrees and scaled by 2, local (1, 0) scales to (2,
    // 0), turns to (0, 2) and lands at (10, 2).
    Vec2 scaled{m_localPosition.x * ps.x, m_localPosition.y * ps.y};
    Vec2 w = rotate(scaled, pt.eulerZ());
    Vec3 pp = pt.position();
    return {pp.x + w.x, pp.y + w.y, pp.z + m_localPosition.z};
}

void Transform::setPosition(Vec3 world) {
    const SceneObject* parent = m_owner->parent();
    if (!parent) {
        setLocalPosition(world);
        return;
    }
    const Transform& pt = parent->transform();
    Vec3 pp = pt.position();
    Vec2 d = rotate({world.x - pp.x, world.y - pp.y}, -pt.eulerZ());
    Vec3 ps = pt.lossyScale();
    // An axis the parent scales to zero has no inverse, so its local coordinate becomes 0 instead
    // of a division by zero.
    setLocalPosition({ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, world.z - pp.z});
}

float Transform::eulerZ() const {
    const SceneObject* parent = m_owner->parent();
    return parent ? wrapAngle(parent->transform().eulerZ() + m_localAngle) : m_localAngle;
}

void Transform::setEulerZ(float degrees) {
    const SceneObject* parent = m_owner->parent();
    setLocalEulerZ(parent ? degrees - parent->transform().eulerZ() : degrees);
}

Vec3 Transform::lossyScale() const {
    const SceneObject* parent = m_owner->parent();
    if (!parent) return m_localScale;
    Vec3 ps = parent->transform().lossyScale();
    // A plain product per axis: rotations between the levels are ignored, so skew from a
    // non-uniformly scaled parent is not represented.
    return {ps.x * m_localScale.x, ps.y * m_localScale.y, ps.z * m_localScale.z};
}

Vec2 Transform::transformPoint(Vec2 local) const {
    Vec3 s = lossyScale();
    Vec2 w = rotate({local.x * s.x, local.y * s.y}, eulerZ());
    Vec3 p = position();
    return {p.x + w.x, p.y + w.y};
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
    Vec3 p = position();
    Vec2 d = rotate({world.x - p.x, world.y - p.y}, -eulerZ());
    Vec3 s = lossyScale();
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
}

Vec2 Transform::right() const { return rotate({1, 0}, eulerZ()); }
Vec2 Transform::up() const { return rotate({0, 1}, eulerZ()); }

} // namespace sd
