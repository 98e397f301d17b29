// The frame loop of a play: the underwater drive and its boost, the three control schemes, the
// touch over the UI, the altitude displays and lines, the record, the milestones.
#include "play_flow_fixture.hpp"

#include <cmath>
#include <string_view>

using namespace playtest;

namespace {
// Drives the frame loop headless: a test builds a Play, runs its first frames, then places or
// launches the craft, steps on and reads back the Player's fields, its body, the display texts or
// the recorded sounds and analytics. Touches go in through hold and release. An accepted touch
// also starts the clock, so tests that need the clock but no steering hold for one frame and let
// go. Flights are awaited with stepUntil under a frame limit, so a craft that never gets there
// fails the test instead of hanging it. The two helpers split a velocity into its parts along and
// across the heading.
sd::Vec2 headingAxis(float degrees) {
    float r = degrees * sd::kDegToRad;
    return {std::cos(r), std::sin(r)};
}
// With a unit axis as one argument this is the signed length of the other along it, which makes
// the speed checks independent of the heading.
float dot(sd::Vec2 a, sd::Vec2 b) { return a.x * b.x + a.y * b.y; }
} // namespace

// The drift follows the craft's own up, not the world's. At heading 200 that up points along 290
// degrees, so the drift of 5 moves the craft down at about 4.7 a second. Headings past 180 are in
// the list to tell the two apart.
TEST(DiveWater, VelocityIsTheHeadingSpeedPlusTheDriftTowardTheCraftsUp) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    for (float heading : {0.0f, 45.0f, 200.0f, 320.0f}) {
        play.place({0, -20}, {}, heading);
        play.h().step(1);
        sd::Vec2 v = p.rb->velocity();
        sd::Vec2 right = headingAxis(heading), up = headingAxis(heading + 90);
        EXPECT_NEAR(dot(v, right), 7.5f, 1e-3f) << heading;
        EXPECT_NEAR(dot(v, up), 5.0f, 1e-3f) << heading;
    }
    // The speed upgrade and the boost add along the heading only.
    p.acc = 2;
    p.speedUpgrade = 0.3f;
    p.upgradesArea.reset(); // otherwise the frame recomputes the factor from the store
    play.place({0, -20}, {}, 0);
    play.h().step(1);
    // At heading 0 the drive lies on x and the drift on y. The upgrade is a fraction of the drive
    // speed, so 0.3 adds 2.25 and x comes to 11.749 with the boost of 2 less one frame's wear.
    EXPECT_NEAR(p.rb->velocity().x, 2 - 0.001f + 7.5f + 7.5f * 0.3f, 2e-3f);
    EXPECT_NEAR(p.rb->velocity().y, 5.0f, 1e-3f);
}

TEST(DiveWater, BoostWearsOffUnderWaterOnlyAndNeverBelowZero) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.place({0, -30}, {}, 0);
    p.acc = 0.05f;
    play.h().step(10);
    EXPECT_NEAR(p.acc, 0.04f, 1e-5f);
    // The wear is 0.001 a frame, so two frames would take 0.0015 to -0.0005. The exact comparison
    // with zero shows that the last step is cut off there.
    p.acc = 0.0015f;
    play.h().step(2);
    EXPECT_FLOAT_EQ(p.acc, 0.0f);
    p.acc = 1;
    // In the air the boost holds through the flight.
    play.launch(20);
    play.h().step(2);
    ASSERT_TRUE(p.outOutWater);
    // Sampled after the craft is known to be out of the water, so wear from the frames before the
    // crossing does not count against the flight.
    float inAir = p.acc;
    play.h().step(30);
    ASSERT_TRUE(p.outOutWater);
    EXPECT_FLOAT_EQ(p.acc, inAir);
}

TEST(DiveSteering, TouchStartingOverTheUiNeitherSteersNorStartsTheClockUntilItMovesOff) {
    Play play;
    Player& p = play.p();
    play.h().step(2);
    auto button = sd::uiScreenRect(*p.settingsButton);
    ASSERT_TRUE(button);
    sd::Vec2 overButton = button->centre();
    float before = p.rb->rotation();
    play.h().hold(overButton);
    play.h().step(5);
    EXPECT_FALSE(p.canCount);
    EXPECT_NEAR(p.rb->rotation(), before, 1e-3f);
    // The same touch slides off the button without a new press, which is the moment it has to be
    // accepted.
    play.h().engine().input().pointerMove(kOpenWater);
    play.h().step(1);
    EXPECT_TRUE(p.canCount);
    // Exactly one frame of turn: the five frames held over the button are not made up for once the
    // touch counts.
    EXPECT_NEAR(p.rb->rotation(), before + p.waterRotationSpeed, 1e-3f);
    EXPECT_FALSE(p.settingsButton->activeSelf()) << "the accepted touch hides the menu";
    EXPECT_FALSE(p.goldUI->activeSelf());
    EXPECT_TRUE(p.collectedGoldUI->activeSelf());
}

struct SchemeCase {
    const char* scheme;
    float underWaterTurn; // degrees per frame of a held touch
    float airTurn;
};

class DiveSchemes : public ::testing::TestWithParam<SchemeCase> {};

// The turn is measured from the second held frame on, so the frame that takes up the touch is left
// out. The touch stays down through the launch, and the same hold is then measured in the air.
// Over three frames "free" turns 21 degrees in both places, "air" 0 and then 7.5, and "auto-spin"
// 0 in both.
TEST_P(DiveSchemes, HeldTouchTurnsAsTheSchemeSays) {
    const SchemeCase c = GetParam();
    Play play(withStore({}, c.scheme));
    Player& p = play.p();
    // Past the countdown of the auto-spin scheme; air steering leaps by itself at once and an
    // untouched first flight ends the play, so it is placed before that.
    play.h().step(std::string_view(c.scheme) == "auto-spin" ? 200 : 2);
    p.needShowTutorialAir = false;
    play.place({0, -30}, {}, 10);
    play.h().hold(kOpenWater);
    play.h().step(1);
    float r0 = p.rb->rotation();
    play.h().step(3);
    EXPECT_NEAR(p.rb->rotation() - r0, 3 * c.underWaterTurn, 1e-2f) << "under water";
    play.launch(25, 10);
    play.h().step(2);
    ASSERT_TRUE(p.outOutWater);
    p.autoSpinRightAngle = true; // no tap pending: only the touch may turn the craft
    r0 = p.rb->rotation();
    play.h().step(3);
    EXPECT_NEAR(p.rb->rotation() - r0, 3 * c.airTurn, 1e-2f) << "in the air";
}

INSTANTIATE_TEST_SUITE_P(Schemes, DiveSchemes,
                         ::testing::Values(SchemeCase{"free", 7, 7}, SchemeCase{"air", 0, 2.5f},
                                           SchemeCase{"auto-spin", 0, 0}));

TEST(DiveSchemes, AutoSpinSpinsByItselfUntilATap) {
    Play play(withStore({}, "auto-spin"));
    Player& p = play.p();
    play.h().step(200);
    EXPECT_TRUE(p.gameStarted);
    p.needShowTutorialAir = false;
    play.launch(25, 80);
    play.h().step(2);
    ASSERT_TRUE(p.outOutWater);
    // False means that no tap has been judged yet, which keeps the spin going. Nothing is held in
    // this test, so the turn of rotationSpeed a frame comes from the scheme alone.
    p.autoSpinRightAngle = false;
    float r0 = p.rb->rotation();
    play.h().step(4);
    EXPECT_NEAR(p.rb->rotation() - r0, 4 * p.rotationSpeed, 1e-2f);
}

struct TapWindowCase {
    float maxHeight;    // highest altitude of the play
    float altitude;     // where the craft is when the touch comes
    bool descending;
    bool judged;
};

class DiveAutoSpinWindow : public ::testing::TestWithParam<TapWindowCase> {};

// The flag is lowered just before the touch and goes up again in the next frame if the tap was
// judged, so its value after that one step is the result.
TEST_P(DiveAutoSpinWindow, TapIsJudgedOnlyInsideItsWindow) {
    const TapWindowCase c = GetParam();
    Play play(withStore({}, "auto-spin"));
    Player& p = play.p();
    play.h().step(200);
    p.needShowTutorial = false;
    p.needShowTutorialAir = false;
    play.place({0, c.altitude}, {0, c.descending ? -6.0f : 6.0f}, 300);
    play.h().step(1);
    ASSERT_TRUE(p.outOutWater);
    // Both tops are set by hand once the craft is flying, so the window follows the case and not
    // the height the craft was placed at. A top of 60 puts the 70 % mark at 42, with 55 above it
    // and 35 below; a top of 100 puts it at 70.
    p.maxHeigth = c.maxHeight;
    p.lastJumpMaxHeigth = c.maxHeight;
    p.autoSpinRightAngle = false;
    play.h().hold(kOpenWater);
    play.h().step(1);
    EXPECT_EQ(p.autoSpinRightAngle, c.judged)
        << "max " << c.maxHeight << " at " << c.altitude << (c.descending ? " down" : " up");
}

// The two rows at 55 differ in direction alone, which isolates the rule for the middle band. The
// row at 90 is descending and still refused, so coming down no longer opens the window for high
// flights.
INSTANTIATE_TEST_SUITE_P(
    Windows, DiveAutoSpinWindow,
    ::testing::Values(TapWindowCase{40, 38, false, true},    // below 50: any moment
                      TapWindowCase{60, 55, false, false},   // 50-70, climbing above 70 % of the top
                      TapWindowCase{60, 55, true, true},     // 50-70, on the way down
                      TapWindowCase{60, 35, false, true},    // below 70 % of the top
                      TapWindowCase{100, 90, true, false},   // from 70 on, only below 70 %
                      TapWindowCase{100, 60, false, true}));

TEST(DiveAltitude, DisplaysTruncateAndLineLabelsTrailByAFrame) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.h().hold(kOpenWater);
    play.h().step(1); // the clock runs: the Ready state no longer hides the current line
    play.h().release();
    play.place({0, -0.5f}, {}, 0);
    p.rb->setSimulated(false); // the craft stays where it is put
    p.onTutorialEnd();         // as at an entry: the lines show
    play.h().step(1);
    // Truncation goes toward zero, so half a unit under the surface reads 0, where rounding down
    // would give -1.
    EXPECT_EQ(play.text(p.altitudeText), "0");
    EXPECT_TRUE(p.currentLine->activeSelf()) << "below the record";
    play.place({0, 49.9f});
    play.h().step(1);
    EXPECT_EQ(play.text(p.altitudeText), "49");
    EXPECT_EQ(play.text(p.maxAltitudeText), "49 \xE2\x86\x91");
    EXPECT_EQ(play.text(p.maxAltitudeRecordText), "49 \xE2\x86\x91") << "the record follows live";
    // The line stands at the unrounded record of 49.9 while the texts say 49. The record was 20
    // before, so this one frame raises it, moves the line and updates the displays.
    EXPECT_NEAR(p.recordLine->transform().position().y, 49.9f, 1e-4f);
    auto* label = p.recordLine->getComponentInChildren<sd::WorldText>(true);
    EXPECT_EQ(label->text(), "Record 20\xE2\x86\x91") << "written before the line moved";
    play.h().step(1);
    EXPECT_EQ(label->text(), "Record 49\xE2\x86\x91");
    EXPECT_FALSE(p.currentLine->activeSelf()) << "at the record the current line hides";
}

// A float this large has no int32 value, and converting it directly is undefined in C++. The
// display has to limit it first, which gives the largest int.
TEST(DiveAltitude, ADamagedHugeRecordShowsInsideTheIntRange) {
    Play play(withStore([](sd::PrefsStore& s) { s.setFloat("maxHeigthRecord", 3.4e38f); }));
    play.h().step(2);
    EXPECT_EQ(play.text(play.p().maxAltitudeRecordText), "2147483647 \xE2\x86\x91");
}

TEST(DiveAltitude, RecordIsStoredAndFlushedInEveryFrameItRises) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.launch(26);
    // The record starts at 20, so above 21 the craft is setting a new one in each frame it climbs.
    ASSERT_TRUE(play.stepUntil([&] { return p.altitude() > 21; }, 120));
    for (int i = 0; i < 5; ++i) {
        play.h().step(1);
        // Past the top the altitude drops below the record, and the equality at the end of the
        // loop would no longer hold.
        if (p.rb->velocity().y <= 0) break;
        // Read back from the data directory, so a value that was set in the store but not yet
        // flushed would fail here.
        auto onDisk = storedValue(play.h().dataDir(), "maxHeigthRecord");
        ASSERT_TRUE(onDisk);
        ASSERT_TRUE(std::holds_alternative<float>(*onDisk));
        EXPECT_FLOAT_EQ(std::get<float>(*onDisk), p.maxHeigthRecord);
        EXPECT_FLOAT_EQ(p.maxHeigthRecord, p.altitude());
    }
    EXPECT_TRUE(p.madeNewHighscore || p.playedHighscoreSound);
}

TEST(DiveAltitude, RecordCelebrationSoundsOncePerPlayAndFireworksOncePerFlight) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    for (int flight = 0; flight < 2; ++flight) {
        // The second launch is faster, 30 against 26, so it beats the record left by the first.
        // The fireworks count therefore goes 1, 2 while the record sound stays at 1.
        play.launch(26 + 4.0f * flight, 90);
        ASSERT_TRUE(play.stepUntil([&] { return p.outOutWater && p.rb->velocity().y < -1; }, 300));
        play.h().step(2);
        EXPECT_EQ(play.h().sounds().plays("Fireworks"), flight + 1);
        EXPECT_EQ(play.h().sounds().plays("Highscore"), 1);
        play.dive();
        play.h().step(2);
    }
}

TEST(DiveMilestones, ReportedOnceEachInOrder) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.h().hold(kOpenWater);
    play.h().step(1); // an accepted touch: the loop runs its milestone step
    play.h().release();
    play.launch(45, 90); // about 100 high
    ASSERT_TRUE(play.stepUntil([&] { return p.maxHeigth > 80 && p.rb->velocity().y < 0; }, 300));
    std::vector<std::string> reached;
    for (auto& e : play.h().analytics()) {
        std::string name = e.value("event", "");
        // Finding the word at position 0 is a starts-with test. It gathers whatever milestones
        // were reported, and a top above 80 guarantees the three checked below.
        if (name.rfind("reached", 0) == 0) reached.push_back(name);
    }
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(reached[0], "reached25");
    EXPECT_EQ(reached[1], "reached50");
    EXPECT_EQ(reached[2], "reached75");
    size_t seen = reached.size();
    play.dive();
    play.h().step(2);
    play.launch(45, 90);
    ASSERT_TRUE(play.stepUntil([&] { return p.rb->velocity().y < 0 && p.outOutWater; }, 300));
    int again = 0;
    for (auto& e : play.h().analytics())
        if (e.value("event", "").rfind("reached", 0) == 0) ++again;
    // The analytics list runs over the whole play, so the second count includes the first flight's
    // events and has to come out equal, not zero.
    EXPECT_EQ(size_t(again), seen) << "a second flight to the same height reports nothing";
}

TEST(DiveWater, UnderwaterHapticsPulseFiveTimesASecondWhileTheClockRuns) {
    Play play;
    play.h().step(1);
    play.place({0, -40}, {}, 0);
    play.h().step(60);
    // Rules out the setting as the cause of the silence, leaving the stopped clock.
    EXPECT_TRUE(play.p().hapticsOn);
    EXPECT_EQ(play.h().platform().haptics.count(sd::HapticKind::HeavyImpact), 0) << "clock not started";
    play.h().hold(kOpenWater);
    play.h().step(1);
    play.h().release();
    // Put back because the craft has drifted up and the held frame may have turned it. The 60
    // frames that follow are one second, and the tolerance of 1 allows for where in the pulse
    // cycle the count begins.
    play.place({0, -40}, {}, 0);
    int before = play.h().platform().haptics.count(sd::HapticKind::HeavyImpact);
    play.h().step(60);
    EXPECT_NEAR(play.h().platform().haptics.count(sd::HapticKind::HeavyImpact) - before, 5, 1);
}

TEST(DiveIdleLoop, EndsAtOnceOnceThePlayHasStarted) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    ASSERT_TRUE(p.gameStarted);
    // Other routines may already be running, so the check is that the count returns to this number
    // and not to zero.
    size_t before = p.runningRoutines();
    float angle = p.craftAngle();
    p.startRoutine(p.RotateJetDown());
    p.startRoutine(p.RotateJetUp());
    play.h().step(2);
    EXPECT_EQ(p.runningRoutines(), before);
    EXPECT_NEAR(p.craftAngle(), angle, 1e-3f);
}
