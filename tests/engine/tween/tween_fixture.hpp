#pragma once
// A scene with one root object, a child under a turned and scaled parent, and small components
// that stand in for the engine's tinted, filled and float-valued things.
#include "engine/core/core.hpp"
#include "engine/tween/tweens.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tweentest {

struct FakeTint : sd::Behaviour<FakeTint>, sd::Tintable {
    sd::Color value{0.2f, 0.4f, 0.6f, 1.0f};
    int writes = 0;
    sd::Color color() const override { return value; }
    void setColor(sd::Color c) override {
        value = c;
        ++writes;
    }
};

struct FakeFill : sd::Behaviour<FakeFill>, sd::Fillable {
    float amount = 1.0f;
    int writes = 0;
    float fillAmount() const override { return amount; }
    void setFillAmount(float a) override {
        amount = a;
        ++writes;
    }
};

// A UI image: a colour and a fill on one component.
struct FakeImage : sd::Behaviour<FakeImage>, sd::Tintable, sd::Fillable {
    sd::Color value = sd::Color::white();
    float amount = 1.0f;
    sd::Color color() const override { return value; }
    void setColor(sd::Color c) override { value = c; }
    float fillAmount() const override { return amount; }
    void setFillAmount(float a) override { amount = a; }
};

// A camera-like component with a float property behind a getter and a setter.
struct Gauge : sd::Behaviour<Gauge> {
    float size = 8.5f;
    int writes = 0;
    float orthographicSize() const { return size; }
    void setOrthographicSize(float s) {
        size = s;
        ++writes;
    }
};

struct TweenTest : ::testing::Test {
    sd::Engine engine;
    sd::TweenManager* tweens = nullptr;
    sd::SceneObject* obj = nullptr;
    sd::SceneObject* parent = nullptr;
    sd::SceneObject* child = nullptr;
    FakeTint* tint = nullptr;
    FakeFill* fillable = nullptr;
    Gauge* gauge = nullptr;
    FakeImage* image = nullptr;

    void SetUp() override {
        tweens = engine.addSystem<sd::TweenManager>();
        engine.registerScene(0, "tweens", [this](sd::Scene& s) {
            obj = s.createObject("obj");
            obj->transform().setLocalPosition({1, 2, 3});
            tint = obj->addComponent<FakeTint>();
            fillable = obj->addComponent<FakeFill>();
            gauge = obj->addComponent<Gauge>();
            parent = s.createObject("parent");
            parent->transform().setLocalPosition({10, 0, 0});
            parent->transform().setLocalEulerZ(90);
            parent->transform().setLocalScale({2, 2, 1});
            child = s.createObject("child", parent);
            image = s.createObject("image")->addComponent<FakeImage>();
        });
        engine.loadSceneImmediately(0);
    }

    // Headless frames are 1/60 s.
    void seconds(double s) { engine.runFrames(int(std::lround(s * 60.0))); }
    void frames(int n) { engine.runFrames(n); }
};

} // namespace tweentest
