#pragma once
// SpawnableObject: a drone or a coin placed by the level. It drifts along its own negative x at
// a speed drawn from the seeded random source and, once it falls 20 units behind the craft,
// reappears 20 units ahead at the same height with a new speed. A drone hit by the craft bursts,
// fades and is destroyed; a coin touched by a plain (non-trigger) contact just disappears. The
// craft's own gains from touching these are the Player's (it reads isColectible/isDestructible).
// Its collider (and body) take part in the physics only while the craft is within contactRange,
// so the many objects far away cost the physics nothing.
#include "engine/core/core.hpp"

namespace sd { class BoxCollider2D; class Rigidbody2D; }

class SpawnableObject : public sd::Behaviour<SpawnableObject> {
public:
    static constexpr float kRecycleDistance = 20;
    static constexpr float kDroneFadeTime = 1.5f;

    float speedX = 1;
    float minSpeedX = 1;
    float maxSpeedX = 2;
    bool isDestructible = false;
    bool isColectible = false;
    bool isAlive = true;
    sd::Ref<sd::SceneObject> player;
    // Beyond this distance from the craft (along x or y) no contact can begin within a frame.
    float contactRange = 10;

    void initSpeed();

    void start() override;
    void update() override;
    void onCollisionEnter(const sd::ContactReport& report) override;

private:
    void burst();
    void vanish();
    void disableCollider();
    void gateContacts(sd::Vec3 own, sd::Vec3 craft, bool force = false);

    sd::Ref<sd::BoxCollider2D> m_box;
    sd::Ref<sd::Rigidbody2D> m_body;
    bool m_contactLive = true;
    float m_backAngle = -1;
    sd::Vec2 m_back{-1, 0};
};
