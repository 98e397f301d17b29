// Routines and timed invocations under time scale 0 and 1, measured on the frame clock.
#include "engine/core/core.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace sd;

namespace {
struct Counter : Behaviour<Counter> {
    std::vector<uint64_t> marks;
    // Restarts itself as a new routine with a lower count instead of looping: countDown(2) marks
    // at 2, 1 and 0, so three marks and two waits.
    Routine countDown(int count) {
        marks.push_back(Time::frameCount());
        if (count <= 0) co_return;
        co_await wait(0.4f);
        startRoutine(countDown(count - 1));
    }
    Routine unscaledTick() {
        co_await waitUnscaled(0.5f);
        // The 1000 tells this mark from countDown's, whose frame numbers stay far below it in
        // these tests.
        marks.push_back(1000 + Time::frameCount());
    }
};

struct TimingTest : ::testing::Test {
    Engine engine;
    Counter* counter = nullptr;
    void SetUp() override {
        engine.registerScene(0, "t", [this](Scene& s) { counter = s.createObject("c")->addComponent<Counter>(); });
        engine.loadSceneImmediately(0);
        engine.frame();
    }
};
} // namespace

// A frame is 1/60 s, so 0.4 s is 24 frames; restarting from inside a routine must not cost an
// extra one.
TEST_F(TimingTest, ChainedRoutineWaitsExactly24FramesPerStep) {
    uint64_t f0 = engine.frameCount();
    counter->startRoutine(counter->countDown(2));
    engine.runFrames(60);
    ASSERT_EQ(counter->marks.size(), 3u);
    EXPECT_EQ(counter->marks[0], f0);
    EXPECT_EQ(counter->marks[1] - counter->marks[0], 24u);
    EXPECT_EQ(counter->marks[2] - counter->marks[1], 24u);
    EXPECT_EQ(counter->runningRoutines(), 0u);
}

TEST_F(TimingTest, TimeScaleZeroFreezesScaledWaitsButNotUnscaled) {
    counter->startRoutine(counter->countDown(1));
    counter->startRoutine(counter->unscaledTick());
    engine.setTimeScale(0);
    // Sixty frames outlast the unscaled 0.5 s, which is 30 frames, while the scaled wait stands
    // still; the 30 frames run later cover its 24.
    engine.runFrames(60);
    ASSERT_EQ(counter->marks.size(), 2u); // the first mark and the unscaled one
    EXPECT_GE(counter->marks[1], 1000u);
    engine.setTimeScale(1);
    engine.runFrames(30);
    EXPECT_EQ(counter->marks.size(), 3u);
}

TEST_F(TimingTest, InvokeByNameRunsOnceAfterDelayAndCanBeCancelled) {
    int banner = 0, other = 0;
    counter->invoke("LoadBanner", 8.0f, [&] { ++banner; });
    counter->invoke("Other", 1.0f, [&] { ++other; });
    counter->cancelInvoke("Other");
    // Stops one frame short: 8 s is 480 frames, so nothing may run by frame 479 and the call comes
    // in the 480th.
    engine.runFrames(8 * 60 - 1);
    EXPECT_EQ(banner, 0);
    engine.frame();
    EXPECT_EQ(banner, 1);
    engine.runFrames(120);
    EXPECT_EQ(banner, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(TimingTest, DestroyingTheComponentStopsItsRoutines) {
    counter->startRoutine(counter->countDown(5));
    counter->object().destroy();
    // The full count would take 5 x 24 = 120 frames, so 200 go past the last moment a routine
    // could have resumed.
    engine.runFrames(200); // must not resume on a dead component (sanitizer builds catch it)
    EXPECT_EQ(engine.scene()->objectCount(), 0u);
}

TEST(RandomSource, SameSeedSameSequenceAndClosedRange) {
    RandomSource a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(14.0f, 17.0f);
        EXPECT_EQ(x, b.range(14.0f, 17.0f));
        EXPECT_GE(x, 14.0f);
        EXPECT_LE(x, 17.0f);
    }
}

TEST(MainThreadPosts, DeliveredAtNextFrameStartInOrder) {
    Engine engine;
    std::vector<int> got;
    std::thread worker([&] {
        engine.post([&] { got.push_back(1); });
        engine.post([&] { got.push_back(2); });
    });
    // Joining first means both posts are queued, so the empty list shows that they wait for the
    // frame, which runs them on this thread.
    worker.join();
    EXPECT_TRUE(got.empty());
    engine.frame();
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
}
