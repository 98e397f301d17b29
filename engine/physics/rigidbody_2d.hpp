#pragma once
// Rigidbody2D: the 2D body of a scene object (dynamic, kinematic or static), made at awake or
// first use from the object's world pose and removed at destroy; boxes on the object and its
// children become its fixtures. rotation() is unwrapped degrees (it may read 725), the transform
// keeps it wrapped to [0, 360). Settings written before the body exists are applied when it is
// made. Bodies never sleep, so a trigger moved onto a resting body still reports.
#include "engine/core/component.hpp"
#include "engine/physics/body_link.hpp"

namespace sd {

enum class BodyType { Dynamic, Kinematic, Static };

class Rigidbody2D : public Behaviour<Rigidbody2D> {
public:
    static constexpr float kDefaultAngularDrag = 0.05f;

    BodyType bodyType() const { return m_type; }
    void setBodyType(BodyType type);
    bool isKinematic() const { return m_type == BodyType::Kinematic; }
    void setIsKinematic(bool on) { setBodyType(on ? BodyType::Kinematic : BodyType::Dynamic); }

    float gravityScale() const { return m_gravityScale; }
    void setGravityScale(float scale);
    float drag() const { return m_drag; } // linear damping
    void setDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float drag);
    float mass() const { return m_mass; }
    void setMass(float mass);

    BodyConstraints constraints() const { return m_constraints; }
    void setConstraints(BodyConstraints constraints);

    // Off: the body neither moves nor touches anything, but still follows its transform.
    bool simulated() const { return m_simulated; }
    void setSimulated(bool on);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const; // degrees per second
    void setAngularVelocity(float degreesPerSecond);

    Vec2 position() const;
    void setPosition(Vec2 p);
    float rotation() const; // degrees, unwrapped
    void setRotation(float degrees);

    // The Box2D body (made on first call); null when the engine has no PhysicsWorld.
    b2Body* body();

    void awake() override;
    void onEnable() override { applyEnabled(); }
    void onDisable() override { applyEnabled(); }
    void onDestroy() override;
    ~Rigidbody2D() override;

private:
    friend class BoxCollider2D;
    b2Body* existing() const; // the body if made, after carrying code moves of the transform
    void applyEnabled();
    void applyMass();
    void applyConstraints();
    void adoptColliders();
    void releaseBody(bool reattach);
    bool refuseNonFinite(bool finite, const char* what);

    BodyType m_type = BodyType::Dynamic;
    float m_gravityScale = 1;
    float m_drag = 0;
    float m_angularDrag = kDefaultAngularDrag;
    float m_mass = 1;
    BodyConstraints m_constraints = BodyConstraints::None;
    bool m_simulated = true;
    Vec2 m_velocity{};          // kept until the body exists
    float m_angularVelocity = 0; // degrees per second, kept until the body exists
    mutable BodyLink m_link;
    bool m_warnedNonFinite = false;
};

} // namespace sd
