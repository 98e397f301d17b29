/*
 * Runs the demo scene in the play harness for a couple of steps, then checks that its named
 * objects exist, that the splash has sounded and that tapping a button plays the chime once.
 */
#include "app/demo_level.hpp"
#include "support/play_harness.hpp"

#include "engine/audio/audio_recorder.hpp"

#include <gtest/gtest.h>

// The demo level shows every part of the presentation layer working together.
TEST(DemoLevel, ShowsTheCanvasAndTheWorldAndAButtonThatSounds) {
    PlayHarness h(HarnessOptions{.scene = kDemoSceneIndex});
    h.step(2);
    for (const char* name : {"timerField", "doubleRestartButton", "AUDIO_TOGGLE", "craft", "waterSplash"})
        EXPECT_NE(h.find(name), nullptr) << name;
    EXPECT_GE(h.sounds().plays("demoSplash"), 1) << "the first splash is heard";
    ASSERT_TRUE(h.tap("doubleRestartButton"));
    EXPECT_EQ(h.sounds().plays("demoChime"), 1);
}
