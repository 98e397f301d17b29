// How bodies move: gravity and its scale, drag, constraints, kinematic bodies, simulated off.
#include "physics_fixture.hpp"

#include <cmath>
#include <limits>

using namespace sd;
using physics_test::PhysicsTest;

namespace {
constexpr float kDt = 1.0f / 60.0f;
// Box2D integrates velocity first, then position: after n steps of gravity g from rest.
float fallAfter(int n, float g) { return 0.5f * g * kDt * kDt * float(n) * float(n + 1); }
} // namespace

TEST_F(PhysicsTest, GravityScaleSetsTheFall) {
    struct Case { float scale; };
    for (Case c : {Case{1}, Case{0}, Case{2.5f}}) {
        Rigidbody2D* rb = body("faller", {0, 100}, {0, 0});
        rb->setGravityScale(c.scale);
        steps(60);
        float g = 9.81f * c.scale;
        EXPECT_NEAR(rb->velocity().y, -g, 1e-3) << c.scale;
        EXPECT_NEAR(rb->position().y, 100 - fallAfter(60, g), 2e-3) << c.scale;
        // The transform is written back from the body.
        EXPECT_FLOAT_EQ(rb->transform().position().y, rb->position().y) << c.scale;
        rb->object().destroy();
    }
}

TEST_F(PhysicsTest, DragSlowsLinearMotion) {
    struct Case { float drag; };
    for (Case c : {Case{0}, Case{1}, Case{10}}) {
        Rigidbody2D* rb = body("glider", {0, 0}, {0, 0});
        rb->setGravityScale(0);
        rb->setDrag(c.drag);
        rb->setVelocity({10, 0});
        steps(30);
        float expected = 10 * std::pow(1 / (1 + kDt * c.drag), 30.0f);
        EXPECT_NEAR(rb->velocity().x, expected, 1e-3) << c.drag;
        EXPECT_FLOAT_EQ(rb->drag(), c.drag);
        rb->object().destroy();
    }
}

// A box dropped on a slope slides sideways and tips over, unless x and rotation are frozen.
TEST_F(PhysicsTest, FreezingXAndRotationHoldsThemAgainstContacts) {
    EXPECT_EQ(int(BodyConstraints::FreezePositionX | BodyConstraints::FreezeRotation), 5);
    box("slope", {0, 0}, {20, 1}, false, 45);
    struct Case { BodyConstraints constraints; bool frozen; };
    for (Case c : {Case{BodyConstraints::None, false}, Case{BodyConstraints(5), true}}) {
        Rigidbody2D* rb = body("crate", {0, 2});
        rb->setConstraints(c.constraints);
        rb->setVelocity({3, 0});
        rb->setAngularVelocity(90);
        steps(90);
        if (c.frozen) {
            EXPECT_FLOAT_EQ(rb->position().x, 0);
            EXPECT_FLOAT_EQ(rb->rotation(), 0);
            EXPECT_FLOAT_EQ(rb->velocity().x, 0);
            EXPECT_LT(rb->position().y, 1.9f); // y stays free: it still falls
            rb->setRotation(269); // the rotation can still be set directly
            EXPECT_NEAR(rb->rotation(), 269, 1e-3);
            EXPECT_NEAR(rb->transform().eulerZ(), 269, 1e-3);
        } else {
            EXPECT_GT(std::fabs(rb->position().x), 0.5f) << rb->rotation();
            EXPECT_GT(std::fabs(rb->rotation()), 5.0f);
        }
        rb->object().destroy();
        steps(1);
    }
}

TEST_F(PhysicsTest, KinematicBodyMovesByItsVelocityOnly) {
    Rigidbody2D* rb = body("platform", {1, 5}, {2, 1}, BodyType::Kinematic);
    EXPECT_TRUE(rb->isKinematic());
    rb->setVelocity({2, 0});
    Rigidbody2D* crate = body("crate", {1.5f, 6.2f}); // lands on it and must not push it down
    steps(60);
    EXPECT_NEAR(rb->position().x, 3, 1e-3);
    EXPECT_FLOAT_EQ(rb->position().y, 5);
    EXPECT_NEAR(rb->transform().position().x, 3, 1e-3);
    EXPECT_GT(crate->position().y, 5.9f); // resting on the platform, carried along
    rb->setIsKinematic(false);
    EXPECT_EQ(rb->bodyType(), BodyType::Dynamic);
    steps(10);
    EXPECT_LT(rb->position().y, 5);
}

TEST_F(PhysicsTest, SimulatedOffNeitherMovesNorTouchesButFollowsItsTransform) {
    Rigidbody2D* rb = body("ghost", {0, 10});
    auto* probe = rb->object().addComponent<physics_test::ContactProbe>();
    rb->setSimulated(false);
    box("coin", {0, 10}, {1, 1}, true);
    steps(30);
    EXPECT_FLOAT_EQ(rb->position().y, 10);
    EXPECT_EQ(probe->triggers, 0);

    rb->transform().setPosition({4, 2, 0});
    steps(1);
    EXPECT_FLOAT_EQ(rb->position().x, 4);
    EXPECT_FLOAT_EQ(rb->position().y, 2);

    rb->setSimulated(true);
    steps(30);
    EXPECT_LT(rb->position().y, 2);
}

TEST_F(PhysicsTest, InactiveObjectsLeaveTheWorldUntilActivated) {
    Rigidbody2D* rb = body("faller", {0, 10});
    rb->object().setActive(false);
    EXPECT_FALSE(rb->getComponent<BoxCollider2D>()->hasFixture());
    steps(30);
    EXPECT_FLOAT_EQ(rb->position().y, 10);
    rb->object().setActive(true);
    EXPECT_TRUE(rb->getComponent<BoxCollider2D>()->hasFixture());
    steps(1);
    EXPECT_LT(rb->position().y, 10);

    // Used while still asleep in an inactive object: it waits for its first activation.
    SceneObject* later = place("later", {5, 10});
    later->setActive(false);
    auto* rbLater = later->addComponent<Rigidbody2D>();
    rbLater->setVelocity({0, 3});
    steps(30);
    EXPECT_FLOAT_EQ(rbLater->position().y, 10);
    later->setActive(true);
    steps(1);
    EXPECT_GT(rbLater->position().y, 10);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodies) {
    Rigidbody2D* rb = body("faller", {0, 10});
    engine.setTimeScale(0);
    steps(30);
    EXPECT_FLOAT_EQ(rb->position().y, 10);
    engine.setTimeScale(1);
    steps(1);
    EXPECT_LT(rb->position().y, 10);
}

TEST_F(PhysicsTest, MassDefaultsToOneWhateverTheBoxSize) {
    Rigidbody2D* big = body("big", {0, 0}, {4, 4});
    EXPECT_FLOAT_EQ(big->body()->GetMass(), 1);
    big->setMass(3);
    EXPECT_FLOAT_EQ(big->body()->GetMass(), 3);
    big->setConstraints(BodyConstraints::FreezeRotation); // Box2D resets mass data here
    EXPECT_FLOAT_EQ(big->body()->GetMass(), 3);
}

// One infinite speed would make the body's pose NaN for good; it is refused with one line.
TEST_F(PhysicsTest, NonFiniteVelocitiesAreRefusedAndTheBodyKeepsMoving) {
    Rigidbody2D* rb = body("craft", {0, 0});
    rb->setGravityScale(0);
    rb->setAngularDrag(0);
    rb->setVelocity({3, 0});
    rb->setAngularVelocity(90);
    LogCapture log;
    const float inf = std::numeric_limits<float>::infinity();
    for (Vec2 v : {Vec2{inf, 0}, Vec2{0, -inf}, Vec2{std::nanf(""), 1}}) rb->setVelocity(v);
    rb->setAngularVelocity(std::nanf(""));
    steps(30);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-4);
    EXPECT_NEAR(rb->angularVelocity(), 90, 1e-2);
    EXPECT_NEAR(rb->position().x, 1.5f, 1e-3);
    EXPECT_TRUE(std::isfinite(rb->transform().position().y));
    EXPECT_EQ(log.count("physics: velocity of \"craft\" is not finite"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}
