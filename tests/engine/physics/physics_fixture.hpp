#pragma once
// A scene with a physics world, and helpers that place bodies and boxes at a pose.
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace physics_test {

// Counts the reports an object hears; `react` runs inside the handler.
struct ContactProbe : sd::Behaviour<ContactProbe> {
    int collisions = 0;
    int triggers = 0;
    sd::ContactReport last;
    std::function<void(ContactProbe&, const sd::ContactReport&)> react;
    void onCollisionEnter(const sd::ContactReport& r) override { hear(r, collisions); }
    void onTriggerEnter(const sd::ContactReport& r) override { hear(r, triggers); }
    void hear(const sd::ContactReport& r, int& counter) {
        ++counter;
        last = r;
        if (react) react(*this, r);
    }
};

struct PhysicsTest : ::testing::Test {
    sd::Engine engine;
    sd::PhysicsWorld* world = engine.addSystem<sd::PhysicsWorld>();
    sd::Scene* scene = nullptr;

    void SetUp() override {
        engine.registerScene(0, "physics", [](sd::Scene&) {});
        engine.loadSceneImmediately(0);
        scene = engine.scene();
    }

    sd::SceneObject* place(const char* name, sd::Vec2 at, float degrees = 0, sd::SceneObject* parent = nullptr) {
        sd::SceneObject* o = scene->createObject(name, parent);
        o->transform().setPosition({at.x, at.y, 0});
        o->transform().setEulerZ(degrees);
        return o;
    }
    // An object with a body and, when size is given, a box on it.
    sd::Rigidbody2D* body(const char* name, sd::Vec2 at, sd::Vec2 size = {1, 1},
                          sd::BodyType type = sd::BodyType::Dynamic, sd::SceneObject* parent = nullptr) {
        sd::SceneObject* o = place(name, at, 0, parent);
        auto* rb = o->addComponent<sd::Rigidbody2D>();
        rb->setBodyType(type);
        if (size.x > 0) o->addComponent<sd::BoxCollider2D>()->setSize(size);
        return rb;
    }
    // A box with no body of its own (it gets a static one).
    sd::BoxCollider2D* box(const char* name, sd::Vec2 at, sd::Vec2 size, bool trigger = false, float degrees = 0) {
        sd::SceneObject* o = place(name, at, degrees);
        auto* c = o->addComponent<sd::BoxCollider2D>();
        c->setSize(size);
        c->setIsTrigger(trigger);
        return c;
    }
    void steps(int n) { engine.runFrames(n); }
};

} // namespace physics_test
