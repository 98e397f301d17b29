// The autopilot: its flight planner against the game's rules, and whole seeded headless plays
// in which it must leap, spin backflips and line up for perfect entries from the pointer alone.
#include "app/autopilot.hpp"

#include "support/play_harness.hpp"

#include "gameplay/player.hpp"

#include <gtest/gtest.h>

using namespace autopilot;

TEST(AutopilotPlanner, FinishesAFlightOnTheMirrorWithTheMostBackflipsItHasTimeFor) {
    Rules rules;
    struct Case {
        float angle, exit, turned;
        int framesLeft;
        int backflips;
    };
    // Leaving at 80 (the first leap's count starts at 160): one turn needs 200 degrees, two 560.
    for (Case c : {Case{80, 80, 0, 40, 1}, Case{80, 80, 0, 79, 1}, Case{80, 80, 0, 81, 2}, Case{56, 80, 0, 90, 2},
                   Case{60, 60, 0, 200, 4}, Case{300, 60, 180, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.exit << " " << c.framesLeft);
        FlightPlan plan = planFlight(c.angle, c.exit, c.turned, c.framesLeft, 7, 0, rules);
        EXPECT_LE(plan.holdFrames, c.framesLeft);
        EXPECT_EQ(plan.verdict, Verdict::Perfect);
        EXPECT_EQ(plan.backflips, c.backflips);
        float final = c.angle + 7.0f * float(plan.holdFrames);
        EXPECT_EQ(verdictFor(final, c.exit, 0, rules), Verdict::Perfect);
        EXPECT_LE(entryDifference(final, c.exit), 15);
    }
}

TEST(AutopilotPlanner, HighUpItPicksTheTurnCountWhoseStepsLandInsideTheTightTolerance) {
    Rules rules;
    // At 190 the perfect tolerance is 2 degrees: some turn counts miss by 3, one of them fits.
    FlightPlan plan = planFlight(70, 70, 0, 400, 7, 190, rules);
    EXPECT_EQ(plan.verdict, Verdict::Perfect);
    EXPECT_LE(plan.difference, 2.0f);
}

TEST(AutopilotPlanner, NeverTurnsIntoTheCrashRangeWhenItCouldSurvive) {
    Rules rules;
    // Already lined up: more time tempts it to spin, through the crash range and back.
    for (int left = 0; left < 120; ++left) {
        FlightPlan plan = planFlight(285, 80, 200, left, 7, 0, rules);
        float final = sd::wrapAngle(285.0f + 7.0f * float(plan.holdFrames));
        EXPECT_NE(plan.verdict, Verdict::Crash) << left;
        EXPECT_FALSE(final >= 90 && final <= 220) << left;
    }
}

TEST(AutopilotPlanner, TheFallIsSteppedLikeThePhysics) {
    // From 1 unit above the line, falling from rest under 9.81: ceil of the discrete steps.
    int frames = framesToWater(6.9f, 0, 5.9f, 9.81f, 1.0f / 60.0f, 1000);
    float y = 6.9f, vy = 0;
    int expected = 0;
    while (y > 5.9f) {
        vy -= 9.81f / 60.0f;
        y += vy / 60.0f;
        ++expected;
    }
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(framesToWater(6.9f, 100, 5.9f, 9.81f, 1.0f / 60.0f, 50), 50);
    EXPECT_NEAR(bestLaunchAngle(7.5f, 5), 56.31f, 0.01f);
    EXPECT_EQ(bestLaunchAngle(1000, 5), 86.0f);
}

namespace {

// Seeded plays from a fresh store: each runs until its end screen.
std::vector<PlayRecord> playSeeds(int plays) {
    std::vector<PlayRecord> out;
    for (int seed = 1; seed <= plays; ++seed) {
        HarnessOptions o;
        o.seed = uint64_t(seed);
        PlayHarness h(o);
        Autopilot& pilot = installAutopilot(h.engine());
        h.stepUntil([&] { return !pilot.plays().empty(); }, 60 * 90);
        EXPECT_EQ(pilot.plays().size(), 1u) << "seed " << seed;
        if (!pilot.plays().empty()) out.push_back(pilot.plays().front());
    }
    return out;
}

} // namespace

TEST(AutopilotPlays, SeededPlaysLeapSpinAndEnterPerfectly) {
    std::vector<PlayRecord> plays = playSeeds(4);
    ASSERT_EQ(plays.size(), 4u);
    int entries = 0, perfects = 0, crashes = 0;
    for (const PlayRecord& r : plays) {
        SCOPED_TRACE(testing::Message() << "height " << r.height << " backflips " << r.backflips);
        EXPECT_GT(r.height, 20.0f);
        EXPECT_GE(r.backflips, r.entries - 1); // at least one backflip a flight
        entries += r.graded;
        perfects += r.perfects;
        crashes += r.crashed ? 1 : 0;
    }
    EXPECT_GE(perfects * 10, entries * 8) << perfects << " of " << entries;
    EXPECT_LE(crashes, 1);
}

TEST(AutopilotPlays, TheSameSeedPlaysTheSamePlay) {
    auto once = [] {
        HarnessOptions o;
        o.seed = 7;
        PlayHarness h(o);
        Autopilot& pilot = installAutopilot(h.engine());
        h.stepUntil([&] { return !pilot.plays().empty(); }, 60 * 90);
        return pilot.plays().empty() ? PlayRecord{} : pilot.plays().front();
    };
    PlayRecord a = once(), b = once();
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.backflips, b.backflips);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_GT(a.frames, 0);
}

TEST(AutopilotPlays, GoesOnFromTheEndScreenThroughTheTitleToTheNextPlay) {
    HarnessOptions o;
    o.seed = 3;
    PlayHarness h(o);
    Autopilot& pilot = installAutopilot(h.engine());
    h.stepUntil([&] { return pilot.plays().size() >= 2; }, 60 * 200);
    EXPECT_EQ(pilot.plays().size(), 2u);
    EXPECT_GE(h.engine().sceneLoadCount(), 3);
}

TEST(AutopilotPlays, SpendsItsGoldOnTheUpgradePanelBeforeItsFirstTouch) {
    HarnessOptions o;
    o.seedStore = [](sd::PrefsStore& s) {
        s.setInt("GoldAmount", 1100);
        s.setInt("CAN_SHOW_UPGRADE", 1);
        s.setInt("PLAY_COUNT", 1);
    };
    PlayHarness h(o);
    installAutopilot(h.engine());
    Player* player = h.component<Player>();
    ASSERT_NE(player, nullptr);
    h.stepUntil([&] { return player->canCount; }, 60 * 10);
    ASSERT_TRUE(player->canCount) << "the play never started";
    // One level of each upgrade was bought before the clock started, and paid for.
    for (const char* key : {"UPGRADE_LEVEL_0", "UPGRADE_LEVEL_1", "UPGRADE_LEVEL_2"}) EXPECT_EQ(h.store().getInt(key, 0), 1) << key;
    EXPECT_EQ(h.store().getInt("GoldAmount", 0), 1100 - 350 - 300 - 400);
}
