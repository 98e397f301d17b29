// Contact and trigger reports: which hook, who hears them, and the reports a batch skips.
#include "physics_fixture.hpp"

using namespace sd;
using physics_test::ContactProbe;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, SensorGivesTriggerOnlyAndSolidGivesCollisionOnly) {
    struct Case { bool trigger; };
    float x = 0;
    for (Case c : {Case{true}, Case{false}}) {
        Rigidbody2D* ball = body("ball", {x, 3});
        auto* ballProbe = ball->object().addComponent<ContactProbe>();
        BoxCollider2D* target = box("target", {x, 0}, {4, 1}, c.trigger);
        auto* targetProbe = target->object().addComponent<ContactProbe>();
        steps(60);
        for (ContactProbe* p : {ballProbe, targetProbe}) {
            EXPECT_EQ(p->triggers, c.trigger ? 1 : 0) << c.trigger;
            EXPECT_EQ(p->collisions, c.trigger ? 0 : 1) << c.trigger;
        }
        EXPECT_EQ(ballProbe->last.other, &target->object());
        EXPECT_EQ(ballProbe->last.otherCollider, target);
        EXPECT_EQ(ballProbe->last.ownCollider, ball->getComponent<BoxCollider2D>());
        EXPECT_EQ(targetProbe->last.other, &ball->object());
        if (c.trigger) {
            EXPECT_LT(ball->position().y, -1); // fell through
        } else {
            EXPECT_GT(ball->position().y, 0.9f); // rests on it
            // Normals point from the other side toward the receiver; speeds are the other's minus own.
            EXPECT_GT(ballProbe->last.normal.y, 0.99f);
            EXPECT_LT(targetProbe->last.normal.y, -0.99f);
            EXPECT_GT(ballProbe->last.relativeVelocity.y, 1);
            EXPECT_NEAR(ballProbe->last.point.y, 0.5f, 0.05f);
        }
        x += 20;
    }
}

TEST_F(PhysicsTest, ReportsReachTheBodysObjectForABoxOnAChild) {
    Rigidbody2D* craft = body("Player", {0, 3}, {0, 0});
    auto* craftProbe = craft->object().addComponent<ContactProbe>();
    SceneObject* hull = place("hull", {0, 3}, 0, &craft->object());
    hull->addComponent<BoxCollider2D>();
    auto* hullProbe = hull->addComponent<ContactProbe>();
    box("sea", {0, 0}, {10, 1});
    steps(60);
    EXPECT_EQ(craftProbe->collisions, 1);
    EXPECT_EQ(hullProbe->collisions, 1);
    EXPECT_EQ(craftProbe->last.ownCollider, hull->getComponent<BoxCollider2D>());
}

TEST_F(PhysicsTest, DisabledComponentsAndDisabledBoxesHearNothing) {
    Rigidbody2D* ball = body("ball", {0, 3});
    auto* probe = ball->object().addComponent<ContactProbe>();
    probe->setEnabled(false);
    auto* awake = ball->object().addComponent<ContactProbe>();
    BoxCollider2D* floor = box("floor", {0, 0}, {4, 1});
    floor->setEnabled(false); // no fixture: the ball falls through
    EXPECT_FALSE(floor->hasFixture());
    steps(60);
    EXPECT_LT(ball->position().y, 0);
    EXPECT_EQ(awake->collisions, 0);

    floor->setEnabled(true);
    ball->setPosition({0, 3});
    ball->setVelocity({0, 0});
    steps(60);
    EXPECT_EQ(probe->collisions, 0);
    EXPECT_EQ(awake->collisions, 1);
    EXPECT_GT(ball->position().y, 0.9f);

    // Disabling takes the box out of contacts at once, even while touching.
    floor->setEnabled(false);
    steps(10);
    EXPECT_LT(ball->position().y, 0.9f);
}

// The craft carries two boxes that touch the same coin (or drone) in one step: two reports in one
// batch. Whatever the first report's handlers do to the coin must keep the second from paying.
TEST_F(PhysicsTest, ReportsAfterADestroyOrDisableInTheSameBatchAreSkipped) {
    enum class Reaction { None, DestroyOther, DisableOwnBox };
    struct Case { Reaction reaction; bool trigger; int heard; };
    const Case cases[] = {
        {Reaction::None, true, 2},          {Reaction::None, false, 2},
        {Reaction::DestroyOther, true, 1},  {Reaction::DestroyOther, false, 1},
        {Reaction::DisableOwnBox, true, 1}, {Reaction::DisableOwnBox, false, 1},
    };
    float x = 0;
    for (const Case& c : cases) {
        Rigidbody2D* craft = body("Player", {x, 2}, {0.4f, 0.4f});
        craft->setGravityScale(0);
        SceneObject* tail = place("tail", {x + 0.5f, 2}, 0, &craft->object());
        tail->addComponent<BoxCollider2D>()->setSize({0.4f, 0.4f});
        auto* pays = craft->object().addComponent<ContactProbe>();
        BoxCollider2D* coin = box("coin", {x + 0.25f, 0}, {1.2f, 0.5f}, c.trigger);
        auto* coinProbe = coin->object().addComponent<ContactProbe>();
        Ref<SceneObject> coinObject = &coin->object();
        if (c.reaction == Reaction::DestroyOther)
            pays->react = [](ContactProbe&, const ContactReport& r) { r.other->destroy(); };
        if (c.reaction == Reaction::DisableOwnBox)
            coinProbe->react = [coin](ContactProbe&, const ContactReport&) { coin->setEnabled(false); };
        steps(1);
        craft->setPosition({x, 0.2f}); // both craft boxes now overlap the coin
        steps(1);
        int heard = pays->triggers + pays->collisions;
        EXPECT_EQ(heard, c.heard) << int(c.reaction) << " trigger " << c.trigger;
        // The coin's own side of the first report is heard unless the coin was already destroyed.
        if (c.reaction == Reaction::DisableOwnBox) {
            EXPECT_EQ(coinProbe->triggers + coinProbe->collisions, 1);
        }
        craft->object().destroy();
        if (coinObject) coinObject->destroy();
        x += 10;
    }
}

TEST_F(PhysicsTest, HandlersMayCreateAndDestroyBodies) {
    Rigidbody2D* ball = body("ball", {0, 3});
    auto* probe = ball->object().addComponent<ContactProbe>();
    Ref<BoxCollider2D> floor = box("floor", {0, 0}, {4, 1});
    probe->react = [this](ContactProbe& self, const ContactReport& r) {
        r.other->destroy();
        body("spawned", {self.transform().position().x + 5, 0});
    };
    steps(90);
    EXPECT_EQ(probe->collisions, 1);
    EXPECT_FALSE(floor);
    ASSERT_NE(engine.find("spawned"), nullptr);
    EXPECT_LT(engine.find("spawned")->transform().position().y, -1); // simulated from its creation
}
