// Particle emitters (bursts, rates over time, duration, looping, determinism, hiding) and the
// animator's state holding.
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"

#include <gtest/gtest.h>

using namespace sd;

namespace {

// The builder lambda sets `fx` while the scene loads, so a test may use the pointer only after
// SetUp. With no emission rate and no play on awake, a test starts with a stopped emitter and
// counts only the particles it asks for.
struct EmitterFixture : ::testing::Test {
    Engine engine{Engine::Config{7}};
    ParticleEmitter* fx = nullptr;
    void SetUp() override {
        engine.addSystem<RenderSystem>();
        engine.registerScene(0, "t", [this](Scene& s) {
            auto* o = s.createObject("splash");
            o->transform().setPosition({3, 5.9f, 0});
            fx = o->addComponent<ParticleEmitter>();
            fx->settings.playOnAwake = false;
            fx->settings.emissionRate = 0;
            // Equal bounds leave no random spread, so the frame on which a particle dies can be
            // predicted.
            fx->settings.lifetimeMin = fx->settings.lifetimeMax = 1.0f;
            fx->settings.maxParticles = 1000;
        });
        engine.loadSceneImmediately(0);
    }
};

} // namespace

TEST_F(EmitterFixture, EmitAddsParticlesAtOnceAtTheEmitterEvenWhenStopped) {
    fx->emit(200);
    EXPECT_EQ(fx->particleCount(), 200);
    EXPECT_FALSE(fx->isPlaying());
    for (const auto& p : fx->particles()) {
        EXPECT_FLOAT_EQ(p.position.x, 3);
        EXPECT_FLOAT_EQ(p.position.y, 5.9f);
    }
    engine.runFrames(61); // lifetime 1 s
    EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(EmitterFixture, EmissionRateOverTimeForTheDurationThenStopsUnlessLooping) {
    fx->settings.emissionRate = 60;
    fx->settings.looping = false;
    fx->setDuration(0.5f);
    // Five seconds outlast the frames run below, so no particle expires and the count equals the
    // number emitted: 60 a second for 0.5 s gives 30.
    fx->settings.lifetimeMin = fx->settings.lifetimeMax = 5;
    fx->play();
    engine.runFrames(30);
    EXPECT_NEAR(fx->particleCount(), 30, 1);
    engine.runFrames(30);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_NEAR(fx->particleCount(), 30, 1);

    // Removes the 30 particles still alive, which would otherwise add to the next count.
    fx->clear();
    fx->settings.looping = true;
    fx->play();
    // 120 frames are 2 s, four cycles of 0.5 s; reaching 120 particles shows that emission carries
    // on across the loops.
    engine.runFrames(120);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_NEAR(fx->particleCount(), 120, 1);
    fx->stop();
    engine.runFrames(10);
    EXPECT_NEAR(fx->particleCount(), 120, 1); // stopping keeps the living ones
}

TEST_F(EmitterFixture, GravityPullsParticlesDownAndPlayRestartsWithItsBurst) {
    fx->settings.gravity = 9.8f;
    fx->settings.speedMin = fx->settings.speedMax = 0;
    fx->settings.burst = 5;
    fx->play();
    EXPECT_EQ(fx->particleCount(), 5);
    engine.runFrames(30);
    // After 0.5 s the exact fall is 0.5 * 9.8 * 0.25 = 1.225; asking for only 80% of it, 0.98,
    // leaves room for the error of stepping frame by frame.
    EXPECT_LT(fx->particles()[0].position.y, 5.9f - 0.5f * 9.8f * 0.25f * 0.8f);
    // Playing again does not clear: the first five are only half way through their one second, so
    // the new burst makes ten.
    fx->play();
    EXPECT_EQ(fx->particleCount(), 10);
    EXPECT_FLOAT_EQ(fx->cycleTime(), 0);
}

TEST_F(EmitterFixture, HidingTheObjectEndsItsParticlesAndShowingPlaysIt) {
    fx->settings.playOnAwake = true;
    fx->settings.emissionRate = 60;
    fx->emit(10);
    fx->object().setActive(false);
    EXPECT_EQ(fx->particleCount(), 0);
    fx->object().setActive(true);
    EXPECT_TRUE(fx->isPlaying());
    engine.runFrames(10);
    // Ten frames at 60 a second give ten; the ten emitted before hiding would make it twenty had
    // they survived.
    EXPECT_NEAR(fx->particleCount(), 10, 1);
}

TEST(Emitter, TheSameSeedGivesTheSameParticles) {
    // Each run builds its own engine, so the seed is the only thing that differs, and the
    // positions are copied out before that engine is destroyed.
    auto run = [](uint64_t seed) {
        Engine engine{Engine::Config{seed}};
        engine.addSystem<RenderSystem>();
        ParticleEmitter* fx = nullptr;
        engine.registerScene(0, "t", [&](Scene& s) {
            fx = s.createObject("fx")->addComponent<ParticleEmitter>();
            fx->settings.spread = 120;
            fx->settings.speedMin = 1;
            fx->settings.speedMax = 4;
            fx->settings.shapeRadius = 0.5f;
        });
        engine.loadSceneImmediately(0);
        fx->emit(20);
        engine.runFrames(10);
        std::vector<float> xs;
        for (const auto& p : fx->particles()) xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST(AnimatorTest, HoldsBoolParametersAndTheStatePlayed) {
    Engine engine;
    engine.addSystem<RenderSystem>();
    Animator* timer = nullptr;
    engine.registerScene(0, "t", [&](Scene& s) { timer = s.createObject("timer")->addComponent<Animator>(); });
    engine.loadSceneImmediately(0);

    EXPECT_FALSE(timer->getBool("timerUnder5")); // unknown reads false
    timer->setBool("timerUnder5", true);
    timer->setBool("pressed", false);
    EXPECT_TRUE(timer->getBool("timerUnder5"));
    timer->setBool("timerUnder5", false);
    EXPECT_FALSE(timer->getBool("timerUnder5"));

    engine.runFrames(30);
    timer->play(0, -1, 0);
    EXPECT_EQ(timer->currentState(), 0);
    EXPECT_EQ(timer->playCount(), 1);
    EXPECT_FLOAT_EQ(timer->stateTime(), 0);
    engine.runFrames(30);
    EXPECT_NEAR(timer->stateTime(), 0.5f, 1e-4);
    timer->stateLength = 2;
    // The last argument is a fraction of the state's length: 0.5 of 2 s starts it at 1 s.
    timer->play(0, 0, 0.5f);
    EXPECT_NEAR(timer->stateTime(), 1.0f, 1e-5);
    EXPECT_NEAR(timer->normalizedTime(), 0.5f, 1e-5);
}
