// One physics step of a play-sized world, bare Box2D against the same bodies through
// PhysicsWorld and scene objects: 1 dynamic craft, 40 static sensors drifting by their transform
// (coins, drones) and 20 kinematic boxes. Prints both medians, their ratio and the heap
// allocations per step in the steady state.
#include "alloc_counter.hpp"

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

#include "bench/median_report.hpp"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>


namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSensors = 40;
constexpr int kKinematic = 20;
// At 60 steps a second this is ten simulated seconds: the sensors drift 15 units and the craft's
// heading, one turn in about 314 steps, goes nearly twice round.
constexpr int kWarmupSteps = 600;
constexpr float kSpan = 40; // sensors drift left across this width and come back on the right
constexpr float kDrift = 1.5f;

// Ten columns 4 apart, from -20 to 16, in rows 1.5 apart: i = 23 is column 3 of row 2, so x = -8
// and y = 1.
float sensorX(int i) { return float(i % 10) * (kSpan / 10) - kSpan / 2; }
float sensorY(int i) { return float(i / 10) * 1.5f - 2.0f; }
float kinematicX(int i) { return float(i) * 2.0f - 20.0f; }
constexpr float kKinematicY = 6;

// One step moves 0.025 to the left. Past -20 a whole span is added rather than the position reset,
// so -19.99 becomes 19.985 and the columns keep their spacing of 4.
float drifted(float x) { return x - kDrift * kDt < -kSpan / 2 ? x - kDrift * kDt + kSpan : x - kDrift * kDt; }
// The kinematic boxes go back and forth, turning every two seconds.
float kinematicSpeed(long step) { return (step / 120) % 2 == 0 ? 1.0f : -1.0f; }
// The craft circles under water, its velocity replaced every step as the game does.
b2Vec2 craftVelocity(long step) { return {4.0f * std::cos(float(step) * 0.02f), 4.0f * std::sin(float(step) * 0.02f)}; }

// Box2D makes contacts only between pairs with a dynamic body, and BareWorld has just one, so this
// count is the craft's alone.
struct BeginCounter : b2ContactListener {
    long begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

// The Box2D world keeps the address of the listener beside it, so an object of this type must stay
// where it was built; a copy would still report to the first one's listener.
struct BareWorld {
    b2World world{b2Vec2(0, -9.81f)};
    BeginCounter listener;
    b2Body* craft = nullptr;
    std::vector<b2Body*> sensors, kinematic;
    long step = 0;

    static b2Body* make(b2World& w, b2BodyType type, b2Vec2 at, bool sensor) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        // A sleeping body would drop out of the solver and make some steps cheaper than others.
        def.allowSleep = false;
        b2Body* b = w.CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half extents, so this is a 1 by 1 box. CreateFixture clones the shape,
        // which is why a local one will do.
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1;
        fd.isSensor = sensor;
        b->CreateFixture(&fd);
        return b;
    }
    BareWorld() {
        world.SetContactListener(&listener);
        craft = make(world, b2_dynamicBody, {0, 0}, false);
        // Gravity would otherwise add about -0.16 to the vertical speed within each step, after
        // advance() has set it.
        craft->SetGravityScale(0);
        for (int i = 0; i < kSensors; ++i) sensors.push_back(make(world, b2_staticBody, {sensorX(i), sensorY(i)}, true));
        for (int i = 0; i < kKinematic; ++i)
            kinematic.push_back(make(world, b2_kinematicBody, {kinematicX(i), kKinematicY}, false));
    }
    long reports() const { return listener.begins; }
    void advance() {
        // Box2D does not move static bodies by velocity, so the sensors are placed anew before the
        // step.
        for (b2Body* s : sensors) s->SetTransform({drifted(s->GetPosition().x), s->GetPosition().y}, 0);
        craft->SetLinearVelocity(craftVelocity(step));
        for (b2Body* k : kinematic) k->SetLinearVelocity({kinematicSpeed(step), 0});
        world.Step(kDt, 8, 3);
        ++step;
    }
};

// Counts triggers and solid collisions together, as BeginCounter does for the bare world.
struct Silent : sd::Behaviour<Silent> {
    long heard = 0;
    void onTriggerEnter(const sd::ContactReport&) override { ++heard; }
    void onCollisionEnter(const sd::ContactReport&) override { ++heard; }
};

struct BridgedWorld {
    sd::Engine engine;
    // Must stay declared after engine, since members are initialised in that order and this one
    // calls into it.
    sd::PhysicsWorld* physics = engine.addSystem<sd::PhysicsWorld>();
    sd::Rigidbody2D* craft = nullptr;
    Silent* craftEars = nullptr;
    std::vector<sd::Transform*> sensors;
    std::vector<sd::Rigidbody2D*> kinematic;
    long step = 0;

    BridgedWorld() {
        engine.registerScene(0, "bench", [](sd::Scene&) {});
        engine.loadSceneImmediately(0);
        sd::Scene& s = *engine.scene();
        sd::SceneObject* c = s.createObject("Player");
        craft = c->addComponent<sd::Rigidbody2D>();
        craft->setGravityScale(0);
        c->addComponent<sd::BoxCollider2D>();
        craftEars = c->addComponent<Silent>();
        for (int i = 0; i < kSensors; ++i) {
            sd::SceneObject* o = s.createObject("coin");
            o->transform().setPosition({sensorX(i), sensorY(i), 0});
            o->addComponent<sd::BoxCollider2D>()->setIsTrigger(true);
            o->addComponent<Silent>();
            sensors.push_back(&o->transform());
        }
        for (int i = 0; i < kKinematic; ++i) {
            sd::SceneObject* o = s.createObject("box");
            o->transform().setPosition({kinematicX(i), kKinematicY, 0});
            auto* rb = o->addComponent<sd::Rigidbody2D>();
            rb->setIsKinematic(true);
            o->addComponent<sd::BoxCollider2D>();
            kinematic.push_back(rb);
        }
    }
    // The sensors carry a Silent too, but their counts are left out so that the figure covers the
    // craft only, like the bare one.
    long reports() const { return craftEars->heard; }
    void advance() {
        for (sd::Transform* t : sensors) {
            sd::Vec3 p = t->position();
            t->setPosition({drifted(p.x), p.y, p.z});
        }
        b2Vec2 v = craftVelocity(step);
        craft->setVelocity({v.x, v.y});
        for (sd::Rigidbody2D* k : kinematic) k->setVelocity({kinematicSpeed(step), 0});
        // Steps the physics system directly instead of running a whole engine frame, so other
        // frame work stays out of the time.
        physics->fixedStep(engine, kDt);
        ++step;
    }
};

// World needs a default constructor, advance() and reports(). Both worlds feed the same step
// number into the same motion functions, so they get equal input.
template <class World>
void runSteps(benchmark::State& state) {
    World world;
    for (int i = 0; i < kWarmupSteps; ++i) world.advance();
    // Read after the warm-up, so allocations from building the world and growing its buffers are
    // not charged to the measured steps.
    long long allocsBefore = bench::allocations();
    long reportsBefore = world.reports();
    long steps = 0;
    for (auto _ : state) {
        world.advance();
        ++steps;
    }
    double n = double(steps ? steps : 1);
    state.counters["allocs/step"] = double(bench::allocations() - allocsBefore) / n;
    // The craft's begin contacts, so both sides are seen doing the same work.
    state.counters["reports/kstep"] = 1000.0 * double(world.reports() - reportsBefore) / n;
}

void BM_Box2DAlone(benchmark::State& state) { runSteps<BareWorld>(state); }
void BM_PhysicsWorld(benchmark::State& state) { runSteps<BridgedWorld>(state); }
// The summary in main prints the medians as "us" and looks them up by function name, so the unit
// and both names must change together with it.
BENCHMARK(BM_Box2DAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsWorld)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    bench::runWithMedians(argc, argv, 9, [](bench::Medians& m) {
        double bare = m["BM_Box2DAlone"], bridged = m["BM_PhysicsWorld"];
        // Looking up a missing name yields 0, so a run filtered down to one benchmark prints no
        // summary and never divides by zero.
        if (bare <= 0 || bridged <= 0) return;
        std::printf("median step: Box2D alone %.2f us, PhysicsWorld %.2f us, ratio %.2f\n", bare, bridged, bridged / bare);
    });
    return 0;
}
