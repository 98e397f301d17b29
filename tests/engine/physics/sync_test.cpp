// Bodies and transforms kept in step: unwrapped rotation, code moves, child bodies, copies.
#include "physics_fixture.hpp"

using namespace sd;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, RotationIsUnwrappedOnTheBodyAndWrappedOnTheTransform) {
    Rigidbody2D* rb = body("craft", {0, 0});
    rb->setGravityScale(0);
    rb->setRotation(725);
    EXPECT_NEAR(rb->rotation(), 725, 1e-3);
    EXPECT_NEAR(rb->transform().eulerZ(), 5, 1e-3);

    // Turning by physics keeps counting past 360 too.
    rb->setAngularDrag(0);
    rb->setRotation(350);
    rb->setAngularVelocity(360);
    steps(60);
    EXPECT_NEAR(rb->rotation(), 710, 0.05);
    EXPECT_NEAR(rb->transform().eulerZ(), 350, 0.05);
}

// A tween turns the object through its transform: the body follows by the shortest way.
TEST_F(PhysicsTest, RotationWrittenThroughTheTransformCarriesOntoTheBody) {
    Rigidbody2D* rb = body("craft", {0, 0});
    rb->setGravityScale(0);
    struct Case { float bodyBefore, written, bodyAfter; };
    for (Case c : {Case{350, 10, 370}, Case{370, 350, 350}, Case{-5, 30, 30}, Case{725, 0, 720}}) {
        rb->setRotation(c.bodyBefore);
        rb->transform().setLocalEulerZ(c.written);
        EXPECT_NEAR(rb->rotation(), c.bodyAfter, 1e-3) << c.bodyBefore << " -> " << c.written;
        steps(1);
        EXPECT_NEAR(rb->rotation(), c.bodyAfter, 1e-3) << c.bodyBefore << " -> " << c.written;
    }
    // Two turns written frame by frame sum up on the body, never jumping back by 360.
    rb->setRotation(0);
    for (int i = 0; i < 72; ++i) {
        rb->transform().rotateZ(10);
        steps(1);
    }
    EXPECT_NEAR(rb->rotation(), 720, 0.01);
}

TEST_F(PhysicsTest, TransformMovedByCodeMovesTheBody) {
    Rigidbody2D* rb = body("craft", {0, 0});
    rb->setGravityScale(0);
    rb->setVelocity({1, 0});
    rb->transform().setPosition({5, 3, 2});
    steps(1);
    EXPECT_NEAR(rb->position().x, 5 + 1.0f / 60, 1e-4);
    EXPECT_FLOAT_EQ(rb->position().y, 3);
    EXPECT_FLOAT_EQ(rb->transform().position().z, 2); // depth is the transform's own

    // A box without a body is teleported along with its transform and still reports.
    auto* probe = rb->object().addComponent<physics_test::ContactProbe>();
    BoxCollider2D* coin = box("coin", {-10, 0}, {1, 1}, true);
    steps(1);
    EXPECT_EQ(probe->triggers, 0);
    coin->transform().setPosition(Vec3(rb->position()));
    steps(1);
    EXPECT_EQ(probe->triggers, 1);
    EXPECT_FLOAT_EQ(coin->fixture()->GetBody()->GetPosition().x, coin->transform().position().x);
}

// The craft's visible child has its own body: it rides along, then falls once let go.
TEST_F(PhysicsTest, ChildBodyFollowsItsParentAndFallsAloneOnceDetached) {
    Rigidbody2D* craft = body("Player", {0, 0}, {0, 0});
    craft->setGravityScale(0);
    craft->setVelocity({2, 0});
    Rigidbody2D* character = body("character", {0.5f, 0}, {0.5f, 0.5f}, BodyType::Dynamic, &craft->object());
    character->setSimulated(false);
    steps(30);
    EXPECT_NEAR(character->position().x, craft->position().x + 0.5f, 1e-4);
    EXPECT_NEAR(character->transform().localPosition().x, 0.5f, 1e-4);

    Vec2 before = character->position();
    character->object().setParent(nullptr);
    character->setSimulated(true);
    steps(30);
    EXPECT_NEAR(character->transform().position().x, before.x, 1e-3); // kept its world place
    EXPECT_LT(character->position().y, before.y - 1);                  // and falls on its own
    EXPECT_FLOAT_EQ(craft->position().y, 0);
    EXPECT_NEAR(craft->position().x, 2, 1e-3); // the craft went on
}

// A simulated child body is moved by physics only, even when its parent's body falls away;
// the child's body here is made before its parent's, so write-back order matters too.
TEST_F(PhysicsTest, PhysicsMovesOfAParentDoNotDragAChildsOwnBody) {
    SceneObject* parent = place("parent", {0, 0});
    Rigidbody2D* child = body("child", {3, 0}, {0, 0}, BodyType::Dynamic, parent);
    child->setGravityScale(0);
    Rigidbody2D* fallingParent = parent->addComponent<Rigidbody2D>();
    steps(30);
    EXPECT_LT(fallingParent->position().y, -1);
    EXPECT_FLOAT_EQ(child->position().y, 0);
    EXPECT_NEAR(child->transform().position().y, 0, 1e-4);
    EXPECT_NEAR(child->transform().position().x, 3, 1e-4);

    // Moving the parent by code does carry the child along.
    Vec3 local = child->transform().localPosition();
    parent->transform().setPosition({10, 5, 0});
    steps(1);
    EXPECT_NEAR(child->position().x, 10 + local.x, 1e-4);
    EXPECT_NEAR(child->position().y, 5 + local.y, 1e-4);
}

// A kinematic child (a hitbox) rides on its parent's physics moves and adds its own velocity.
TEST_F(PhysicsTest, KinematicChildRidesOnItsParent) {
    SceneObject* parent = place("parent", {0, 0});
    Rigidbody2D* hitbox = body("hitbox", {1, 0}, {0, 0}, BodyType::Kinematic, parent);
    hitbox->setVelocity({0.6f, 0});
    Rigidbody2D* craft = parent->addComponent<Rigidbody2D>();
    craft->setGravityScale(0);
    craft->setVelocity({2, 0});
    steps(60);
    EXPECT_NEAR(craft->position().x, 2, 1e-3);
    EXPECT_NEAR(hitbox->position().x, 2 + 1 + 0.6f, 1e-3);
    EXPECT_NEAR(hitbox->transform().localPosition().x, 1.6f, 1e-3);
}

TEST_F(PhysicsTest, BoxOnAChildJoinsTheParentsBody) {
    Rigidbody2D* craft = body("Player", {0, 0}, {1, 1});
    SceneObject* nose = place("nose", {2, 0}, 0, &craft->object());
    auto* noseBox = nose->addComponent<BoxCollider2D>();
    EXPECT_EQ(noseBox->attachedRigidbody(), craft);
    EXPECT_EQ(noseBox->fixture()->GetBody(), craft->body());
    EXPECT_FLOAT_EQ(craft->body()->GetMass(), 1);

    // A box that woke before any body joins the body added later.
    SceneObject* crate = place("crate", {5, 5});
    auto* crateBox = crate->addComponent<BoxCollider2D>();
    b2Body* own = crateBox->fixture()->GetBody();
    EXPECT_EQ(own->GetType(), b2_staticBody);
    auto* rb = crate->addComponent<Rigidbody2D>();
    EXPECT_EQ(crateBox->fixture()->GetBody(), rb->body());
    EXPECT_EQ(world->bodyCount(), 2u);

    // Without its body again the box falls back to a static one of its own.
    sd::destroy(rb);
    steps(1);
    ASSERT_TRUE(crateBox->hasFixture());
    EXPECT_EQ(crateBox->fixture()->GetBody()->GetType(), b2_staticBody);
    EXPECT_EQ(crateBox->attachedRigidbody(), nullptr);
    EXPECT_EQ(world->bodyCount(), 2u);
}

TEST_F(PhysicsTest, CopiedObjectGetsItsOwnBody) {
    Rigidbody2D* tmpl = body("drone", {0, 0}, {1, 1}, BodyType::Kinematic);
    tmpl->setGravityScale(0.5f);
    SceneObject* copy = scene->instantiate(tmpl->object());
    auto* rb = copy->getComponent<Rigidbody2D>();
    auto* box = copy->getComponent<BoxCollider2D>();
    ASSERT_NE(rb, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(rb->body(), tmpl->body());
    EXPECT_EQ(box->fixture()->GetBody(), rb->body());
    EXPECT_EQ(rb->bodyType(), BodyType::Kinematic);
    EXPECT_FLOAT_EQ(rb->body()->GetGravityScale(), 0.5f);

    copy->transform().setPosition({10, 0, 0});
    rb->setVelocity({0, 1});
    steps(60);
    EXPECT_FLOAT_EQ(tmpl->position().x, 0);
    EXPECT_FLOAT_EQ(tmpl->position().y, 0);
    EXPECT_NEAR(rb->position().y, 1, 1e-3);

    tmpl->object().destroy();
    steps(1);
    EXPECT_EQ(world->bodyCount(), 1u);
    steps(1); // the copy steps on with its own body
    EXPECT_NEAR(rb->position().y, 1 + 2.0f / 60, 1e-3);
}

TEST_F(PhysicsTest, BodiesGoWithTheirObjectsAndTheScene) {
    Rigidbody2D* a = body("a", {0, 0});
    body("b", {3, 0});
    box("wall", {6, 0}, {1, 1});
    EXPECT_EQ(world->bodyCount(), 3u);
    a->object().destroy();
    steps(1);
    EXPECT_EQ(world->bodyCount(), 2u);
    engine.loadSceneImmediately(0);
    EXPECT_EQ(world->bodyCount(), 0u);
    EXPECT_EQ(world->b2().GetBodyCount(), 0);
}

TEST(PhysicsWithoutWorld, BodiesStayInertWithOneWarning) {
    LogCapture log;
    Engine engine;
    engine.registerScene(0, "bare", [](Scene& s) {
        auto* o = s.createObject("o");
        o->addComponent<Rigidbody2D>()->setVelocity({1, 0});
        o->addComponent<BoxCollider2D>();
        s.createObject("p")->addComponent<Rigidbody2D>();
    });
    engine.loadSceneImmediately(0);
    engine.runFrames(3);
    auto* rb = engine.find("o")->getComponent<Rigidbody2D>();
    EXPECT_EQ(rb->body(), nullptr);
    EXPECT_FLOAT_EQ(rb->velocity().x, 1);
    EXPECT_LE(log.count("no PhysicsWorld"), 1);
}
