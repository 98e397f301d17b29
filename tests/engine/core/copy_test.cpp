// Template copies: field values kept, references inside the copied subtree point into the copy.
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

using namespace sd;

namespace {
struct Tile : Behaviour<Tile> {
    float speed = 1;
    Ref<SceneObject> self;      // points at its own object: must follow into the copy
    Ref<SceneObject> marker;    // a child: must follow into the copy
    Ref<SceneObject> outside;   // outside the subtree: stays
    int woke = 0;
    void awake() override { ++woke; }
};
} // namespace

TEST(TemplateCopy, KeepsFieldValuesAndRemapsInnerReferences) {
    Engine engine;
    engine.registerScene(0, "t", [](Scene&) {});
    engine.loadSceneImmediately(0);
    Scene& s = *engine.scene();
    SceneObject* world = s.createObject("world");
    SceneObject* tmpl = s.createObject("tile");
    SceneObject* marker = s.createObject("marker", tmpl);
    marker->transform().setLocalPosition({2, 0, 0});
    auto* tile = tmpl->addComponent<Tile>();
    tile->speed = 7.5f;
    tile->self = tmpl;
    tile->marker = marker;
    tile->outside = world;
    tmpl->transform().setLocalPosition({10, 3, 0});

    SceneObject* copy = s.instantiate(*tmpl);
    auto* copied = copy->getComponent<Tile>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, tile);
    EXPECT_FLOAT_EQ(copied->speed, 7.5f);
    EXPECT_EQ(copied->self.get(), copy);
    EXPECT_EQ(copied->marker.get(), copy->child(0));
    EXPECT_NE(copied->marker.get(), marker);
    EXPECT_EQ(copied->outside.get(), world);
    EXPECT_EQ(copied->woke, tile->woke + 1); // copied value, then its own awake
    EXPECT_EQ(copy->transform().position(), (Vec3{10, 3, 0}));
    EXPECT_EQ(copy->child(0)->transform().position(), (Vec3{12, 3, 0}));

    // A copy of the copy goes on copying itself (a wave tile extending the chain).
    SceneObject* second = s.instantiate(*copied->self);
    EXPECT_EQ(second->getComponent<Tile>()->self.get(), second);
}

TEST(Transform, WorldPoseThroughParentsAndDetachKeepingWorld) {
    Engine engine;
    engine.registerScene(0, "t", [](Scene&) {});
    engine.loadSceneImmediately(0);
    Scene& s = *engine.scene();
    SceneObject* parent = s.createObject("parent");
    parent->transform().setLocalPosition({5, 5, 0});
    parent->transform().setLocalEulerZ(90);
    SceneObject* child = s.createObject("child", parent);
    child->transform().setLocalPosition({1, 0, 0});
    child->transform().setLocalEulerZ(10);
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 6, 1e-5);
    EXPECT_FLOAT_EQ(child->transform().eulerZ(), 100);
    child->setParent(nullptr);
    EXPECT_NEAR(child->transform().position().y, 6, 1e-5);
    EXPECT_FLOAT_EQ(child->transform().eulerZ(), 100);
}

TEST(Transform, AngleWrapsToZeroTo360) {
    struct Case { float in, out; };
    for (Case c : {Case{370, 10}, Case{-10, 350}, Case{720, 0}, Case{359.5f, 359.5f}, Case{-360, 0}}) {
        EXPECT_FLOAT_EQ(wrapAngle(c.in), c.out) << c.in;
    }
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
}
