#pragma once
// Position, z rotation and scale of a scene object relative to its parent.
// The z angle is kept wrapped to [0, 360). World values are composed through the parent chain.
// Every write bumps a version, so systems that mirror a transform (physics) notice code moves.
#include "engine/core/math.hpp"

#include <cstdint>

namespace sd {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}

    SceneObject& object() const { return *m_owner; }

    Vec3 localPosition() const { return m_localPosition; }
    void setLocalPosition(Vec3 p) { m_localPosition = p; ++m_version; }
    float localEulerZ() const { return m_localAngle; }
    void setLocalEulerZ(float degrees) { m_localAngle = wrapAngle(degrees); ++m_version; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalScale(Vec3 s) { m_localScale = s; ++m_version; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    float eulerZ() const; // world z angle in [0, 360)
    void setEulerZ(float degrees);
    Vec3 lossyScale() const;

    void translate(Vec3 delta) { setPosition(position() + delta); }
    void rotateZ(float degrees) { setLocalEulerZ(m_localAngle + degrees); }

    Vec2 transformPoint(Vec2 local) const;        // local point to world
    Vec2 inverseTransformPoint(Vec2 world) const; // world point to local
    Vec2 right() const;                           // the object's +x axis in world space
    Vec2 up() const;                              // the object's +y axis in world space

    // Changes whenever this transform is written (not when a parent moves).
    uint64_t version() const { return m_version; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* m_owner;
    Vec3 m_localPosition{};
    float m_localAngle = 0;
    Vec3 m_localScale = Vec3::one();
    uint64_t m_version = 0;
};

} // namespace sd
