#pragma once
// BoxCollider2D: a box fixture, solid or trigger (sensor), sized in the object's local units and
// scaled by its world scale. It joins the nearest Rigidbody2D on its object or a parent; without
// one it gets a static body of its own, which follows its transform by teleporting. Disabling it
// (or its object) removes the fixture at once, so it drops out of the step's reports too.
// Size, offset and trigger changes rebuild the fixture; a scale change afterwards does not.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/body_link.hpp"

namespace sd {

class Rigidbody2D;

class BoxCollider2D : public Behaviour<BoxCollider2D> {
public:
    static constexpr float kFriction = 0.4f;

    Vec2 size() const { return m_size; }
    void setSize(Vec2 size);
    Vec2 offset() const { return m_offset; }
    void setOffset(Vec2 offset);
    bool isTrigger() const { return m_isTrigger; }
    void setIsTrigger(bool on);

    // The body this collider is a fixture of, if any; null while disabled.
    Rigidbody2D* attachedRigidbody() const;
    bool hasFixture() const { return m_fixture.value != nullptr; }
    b2Fixture* fixture() const { return m_fixture.value; }

    void onEnable() override { attach(); }
    void onDisable() override { detach(); }
    void onDestroy() override { detach(); }
    ~BoxCollider2D() override;

private:
    friend class Rigidbody2D;
    friend class PhysicsWorld;
    void attach();
    void detach();
    void rebuild();
    void fixtureLost();
    bool ownsBody() const { return bool(m_ownBody); }

    Vec2 m_size{1, 1};
    Vec2 m_offset{};
    bool m_isTrigger = false;
    PerInstance<b2Fixture*> m_fixture;
    PerInstance<Ref<Rigidbody2D>> m_attachedTo;
    BodyLink m_ownBody; // a static body of its own when no Rigidbody2D is above
};

} // namespace sd
