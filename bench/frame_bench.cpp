// Headless frame cost of a synthetic scene (200 updating objects, 60 bodies, 20 tweens) against
// Box2D stepping the same bodies alone, side by side in one run; allocations per frame counted.
#include "bench/alloc_counter.hpp"

#include "app/program.hpp"
#include "gameplay/player.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/tween/tweens.hpp"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr int kObjects = 200;
constexpr int kKinematic = 20;
constexpr int kStaticSolid = 19;
constexpr int kTriggers = 20;
constexpr int kTweens = 20;

// A typical per-frame behaviour: reads the clock, moves its object a little.
struct Bobber : sd::Behaviour<Bobber> {
    float phase = 0;
    void update() override {
        phase += sd::Time::deltaTime();
        sd::Vec3 p = transform().localPosition();
        p.z = std::sin(phase) * 0.01f;
        transform().setLocalPosition(p);
    }
};

// Moves a kinematic body back and forth, as drifting world objects do.
struct Drifter : sd::Behaviour<Drifter> {
    float t = 0;
    sd::Rigidbody2D* rb = nullptr;
    void start() override { rb = getComponent<sd::Rigidbody2D>(); }
    void update() override {
        t += sd::Time::deltaTime();
        rb->setVelocity({std::sin(t) * 3.0f, 0});
    }
};

void buildScene(sd::Scene& s) {
    for (int i = 0; i < kObjects; ++i) {
        auto* o = s.createObject("obj");
        o->transform().setLocalPosition({float(i % 20), float(i / 20), 0});
        o->addComponent<Bobber>()->phase = float(i);
    }
    auto* craft = s.createObject("craft");
    craft->transform().setPosition({0, 30, 0});
    craft->addComponent<sd::Rigidbody2D>();
    craft->addComponent<sd::BoxCollider2D>()->setSize({1.2f, 0.4f});
    for (int i = 0; i < kKinematic; ++i) {
        auto* o = s.createObject("drone");
        o->transform().setPosition({float(i * 3 - 30), 10, 0});
        auto* rb = o->addComponent<sd::Rigidbody2D>();
        rb->setBodyType(sd::BodyType::Kinematic);
        o->addComponent<sd::BoxCollider2D>();
        o->addComponent<Drifter>()->t = float(i);
    }
    for (int i = 0; i < kStaticSolid; ++i) {
        auto* o = s.createObject("wall");
        o->transform().setPosition({float(i * 4 - 40), -5, 0});
        o->addComponent<sd::BoxCollider2D>();
    }
    for (int i = 0; i < kTriggers; ++i) {
        auto* o = s.createObject("coin");
        o->transform().setPosition({float(i * 2 - 20), 20, 0});
        o->addComponent<sd::BoxCollider2D>()->setIsTrigger(true);
    }
}

struct Synthetic {
    sd::Engine engine;
    Synthetic() {
        engine.addSystem<sd::PhysicsWorld>();
        engine.addSystem<sd::TweenManager>();
        engine.registerScene(0, "bench", buildScene);
        engine.loadSceneImmediately(0);
        engine.frame();
        int n = 0;
        for (auto* c : engine.scene()->orderedComponents()) {
            if (n == kTweens) break;
            if (dynamic_cast<Bobber*>(c)) {
                sd::tween::scale(c->object(), 1.5f, 0.5f + 0.01f * float(n)).loops(-1, sd::LoopType::Yoyo);
                ++n;
            }
        }
        engine.runFrames(120); // warm: every pool and list at its steady size
    }
};

void BM_SyntheticFrame(benchmark::State& state) {
    Synthetic scene;
    long long before = bench::allocations();
    long long frames = 0;
    for (auto _ : state) {
        scene.engine.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench::allocations() - before) / double(frames);
}

// The same bodies in a bare Box2D world: the floor the engine's frame is measured against.
void BM_Box2DAlone(benchmark::State& state) {
    b2World world({0, -9.81f});
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    auto make = [&](b2BodyType type, b2Vec2 pos, bool sensor) {
        b2BodyDef def;
        def.type = type;
        def.position = pos;
        b2Body* b = world.CreateBody(&def);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = sensor;
        fd.density = 1;
        b->CreateFixture(&fd);
        return b;
    };
    make(b2_dynamicBody, {0, 30}, false);
    std::vector<b2Body*> kinematic;
    for (int i = 0; i < kKinematic; ++i) kinematic.push_back(make(b2_kinematicBody, {float(i * 3 - 30), 10}, false));
    for (int i = 0; i < kStaticSolid; ++i) make(b2_staticBody, {float(i * 4 - 40), -5}, false);
    for (int i = 0; i < kTriggers; ++i) make(b2_staticBody, {float(i * 2 - 20), 20}, true);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        for (size_t i = 0; i < kinematic.size(); ++i) kinematic[i]->SetLinearVelocity({std::sin(t + float(i)) * 3.0f, 0});
        world.Step(1.0f / 60.0f, 8, 3);
    }
}

// A running play of the game level, headless: the clock counts, the craft drives under water
// and the HUD texts follow it (the timer changes every frame).
void BM_GameLevelFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "splashdown-bench-play";
    fs::remove_all(dir);
    Options options;
    options.headless = true;
    options.dataDir = dir.string();
    options.scene = 1;
    options.logLevel = "error";
    Program program(options);
    program.boot();
    sd::Engine& e = program.engine();
    e.runFrames(2);
    Player* player = e.findComponent<Player>(true);
    e.input().pointerDown({540, 1100});
    e.runFrames(2); // the touch starts the clock
    e.input().pointerUp({540, 1100});
    player->timerCurrent = 100000; // a play long enough for any run
    player->rb->setRotation(320);  // a heading that keeps the craft under water
    e.runFrames(240);
    long long before = bench::allocations();
    long long frames = 0;
    size_t objectsBefore = e.scene()->objectCount();
    for (auto _ : state) {
        e.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench::allocations() - before) / double(frames);
    state.counters["objects_end"] = double(e.scene()->objectCount());
    state.counters["objects_start"] = double(objectsBefore);
    state.counters["running"] = player->canCount && !player->gameEnded ? 1 : 0;
    e.shutdown();
    fs::remove_all(dir);
}

} // namespace

BENCHMARK(BM_Box2DAlone);
BENCHMARK(BM_SyntheticFrame);
BENCHMARK(BM_GameLevelFrame);
BENCHMARK_MAIN();
