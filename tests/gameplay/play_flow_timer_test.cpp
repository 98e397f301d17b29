// The play timer: its formats, the pulse of its last seconds, the upgrade of its length, its
// run-out under water and in the air, and the connection gate that holds the first touch.
#include "play_flow_fixture.hpp"
#include "support/fake_services.hpp"

#include "gameplay/number_format.hpp"
#include "progression/upgrade_system.hpp"

using namespace playtest;

// These cases drive the Player's clock and read its text, its flags and the end of the play. Most
// of them first make a touch, because an accepted touch sets canCount, then move the craft where
// they need it and write a small timerCurrent so that the end comes within a few frames. The
// number formats are checked directly, without a play. The gate and auto-spin cases cover what
// happens around the start, before or instead of that first touch.
TEST(PlayFlowNumbers, FormatsOfTheTimerAndAltitudes) {
    struct Case {
        double value;
        const char* n2;
        const char* f0;
    };
    // Halves round away from zero: 0.125 gives 0.13 and 1234.5 gives 1235. The short form rounds
    // the value itself, not the two-decimal text: 4.499 shows as 4.50 but as 4. A result that
    // rounds to zero loses its minus sign, and only the two-decimal form groups thousands.
    for (Case c : {Case{20, "20.00", "20"}, Case{5.5, "5.50", "6"}, Case{4.499, "4.50", "4"},
                   Case{0.004, "0.00", "0"}, Case{-0.004, "0.00", "0"}, Case{-0.3, "-0.30", "0"},
                   Case{1234.5, "1,234.50", "1235"}, Case{0.125, "0.13", "0"}}) {
        std::string out;
        numfmt::n2(out, c.value);
        EXPECT_EQ(out, c.n2) << c.value;
        // The string still holds the n2 text here, so a formatter that appended instead of
        // replacing would fail.
        numfmt::f0(out, c.value);
        EXPECT_EQ(out, c.f0) << c.value;
    }
    struct Alt {
        float value;
        int shown;
    };
    // Cuts toward zero rather than down: -1.7 gives -1 where a floor would give -2, and 49.9 stays
    // 49 until 50 is reached.
    for (Alt a : {Alt{49.9f, 49}, Alt{-0.5f, 0}, Alt{-1.7f, -1}, Alt{200.0f, 200}}) {
        EXPECT_EQ(numfmt::truncated(a.value), a.shown) << a.value;
    }
    std::string out;
    numfmt::intWithSuffix(out, 49, " \xE2\x86\x91");
    EXPECT_EQ(out, "49 \xE2\x86\x91");
}

TEST(PlayFlowTimer, ShowsTheFullLengthBeforeTheFirstTouchAndFollowsUpgradesBought) {
    Play play;
    Player& p = play.p();
    play.h().step(2);
    EXPECT_EQ(play.text(p.timerField), "20.00");
    // Level 2 at 10 % per level, as if bought in the menu: shown in the next frame.
    play.h().store().setInt("UPGRADE_LEVEL_1", 2);
    // Set before the step, since the next frame works out the factor anew: 2 * 10 / 100 = 0.2, and
    // 20 s * 1.2 = 24.00.
    UpgradeSystem::instance->ratios[1] = 10;
    play.h().step(1);
    EXPECT_FLOAT_EQ(p.timeUpgrade, 0.2f);
    EXPECT_EQ(play.text(p.timerField), "24.00");
}

class PlayFlowCountdown : public ::testing::TestWithParam<bool> {};

TEST_P(PlayFlowCountdown, LastSecondsShowWholeSecondsAndPulseOnlyWithCountdownTimer) {
    const bool countdown = GetParam();
    Play play;
    Player& p = play.p();
    play.h().step(1);
    p.countdownTimer = countdown;
    // Starts just above 5.5, the point where the whole-second text turns from 6 to 5; about six
    // frames at 60 a second carry it across.
    p.timerCurrent = 5.6f;
    play.h().hold(kOpenWater);
    play.h().step(1); // the touch starts the clock
    ASSERT_TRUE(p.canCount);
    play.h().release();
    play.place({0, -10}, {}, 0); // deep under water, far from the surface
    EXPECT_FALSE(p.timerPulse->getBool("timerUnder5"));
    ASSERT_TRUE(play.stepUntil([&] { return p.timerCurrent < 5.5f; }, 30));
    const std::string shown = play.text(p.timerField);
    // Six frames of 1/60 s from 5.6 land almost exactly on 5.5. Float rounding decides whether the
    // sixth already counts as below, shown as 5.50, or only the seventh, shown as 5.48.
    if (countdown) EXPECT_EQ(shown, "5");
    else EXPECT_TRUE(shown == "5.48" || shown == "5.50") << shown;
    // The pulse flag is read one frame later than the text.
    play.h().step(1);
    EXPECT_EQ(p.timerPulse->getBool("timerUnder5"), countdown);
    ASSERT_TRUE(play.stepUntil([&] { return p.timerCurrent < 3.0f; }, 200));
    // A dot in the text means decimals are shown: there must be none with the switch on and one
    // with it off. That makes a single comparison serve both runs.
    EXPECT_EQ(play.text(p.timerField).find('.') == std::string::npos, countdown) << play.text(p.timerField);
}

INSTANTIATE_TEST_SUITE_P(Switch, PlayFlowCountdown, ::testing::Bool());

TEST(PlayFlowTimer, RunningOutUnderWaterEndsThePlayByTime) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.h().hold(kOpenWater);
    play.h().step(1);
    play.h().release();
    play.place({0, -10}, {}, 0);
    // Three frames' worth of time; the fourth step leaves room for rounding.
    p.timerCurrent = 0.05f;
    play.h().step(4);
    EXPECT_TRUE(p.doOnce);
    EXPECT_FALSE(p.canCount);
    // The clock stops at exactly zero and keeps no negative remainder from the last frame.
    EXPECT_FLOAT_EQ(p.timerCurrent, 0);
    EXPECT_EQ(play.text(p.timerField), "0.00");
    EXPECT_TRUE(p.gameEnded);
    // Under water there is nothing left to wait for, so the play ends directly and the last-dive
    // notice stays hidden.
    EXPECT_FALSE(p.lastDive->object().activeSelf());
}

TEST(PlayFlowTimer, RunningOutInTheAirLeavesALastDive) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    play.h().hold(kOpenWater);
    play.h().step(1);
    play.h().release();
    play.launch(14);
    ASSERT_TRUE(play.stepUntil([&] { return p.outOutWater && p.altitude() > p.waterHeigth + 2; }, 60));
    // Less than one frame of 1/60 s, so the clock runs out while the craft is still well above the
    // water.
    p.timerCurrent = 0.01f;
    play.h().step(2);
    EXPECT_TRUE(p.doOnce);
    EXPECT_EQ(play.text(p.timerField), "0.00");
    EXPECT_TRUE(p.lastDive->object().activeSelf());
    EXPECT_FALSE(p.gameEnded) << "the play goes on until the craft is back in the water";
    // The entry is not graded: it ends the play by time whatever the angle (here nose up).
    play.place(p.rb->position(), {0, -12}, 100);
    // Either the craft is seen back in the water within two seconds or the play has already ended;
    // the next check demands the end in both cases.
    ASSERT_TRUE(play.stepUntil([&] { return !p.outOutWater; }, 120) || p.gameEnded);
    EXPECT_TRUE(p.gameEnded);
}

namespace {
// The three stored counters of one case, and whether the connection check must be consulted at
// all.
struct GateCase {
    int playCount, deathCount, reviewShown;
    bool asks;
};
} // namespace

class PlayFlowGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(PlayFlowGate, AsksTheServicesOnlyAfterEndedPlaysOrAReview) {
    const GateCase c = GetParam();
    Play play(withStore([&](sd::PrefsStore& s) {
        s.setInt("PLAY_COUNT", c.playCount);
        s.setInt("DEATH_PLAY_COUNT", c.deathCount);
        s.setInt("REVIEW_SHOWN", c.reviewShown);
    }));
    Player& p = play.p();
    auto gate = std::make_shared<FakeCore>(); // the services' connection check
    gate->connected = false;
    Varosh::Core.install(gate);
    play.h().step(1);
    // Read before the touch, as the reference that shows a refused touch does not steer.
    float heading = p.craftAngle();
    play.h().hold(kOpenWater);
    play.h().step(10);
    if (!c.asks) {
        // The fake is disconnected here too, so a clock that runs proves the gate was skipped and
        // not merely passed.
        EXPECT_EQ(gate->checks, 0);
        EXPECT_TRUE(p.canCount);
        return;
    }
    // Refused: touches neither steer nor start the clock, and the gate is asked every frame.
    EXPECT_GE(gate->checks, 10);
    EXPECT_FALSE(p.canStartGame);
    EXPECT_FALSE(p.canCount);
    EXPECT_NEAR(p.craftAngle(), heading, 0.5f);
    // The touch from before is still held: once the connection is there it is accepted without a
    // new press.
    gate->connected = true;
    play.h().step(2);
    EXPECT_TRUE(p.canStartGame);
    EXPECT_TRUE(p.canCount);
    int asked = gate->checks;
    play.h().step(5);
    EXPECT_EQ(gate->checks, asked) << "once through, never asked again in the scene";
    EXPECT_EQ(gate->checksWithCallback, 0) << "the play asks without a closed-callback";
}

// The two play counts work as a sum: 1 + 0 and 0 + 1 do not ask, 1 + 1 and 2 + 0 do, and a shown
// review asks by itself. In the last row a 32-bit sum would wrap to -2 and wrongly skip the check.
INSTANTIATE_TEST_SUITE_P(Counts, PlayFlowGate,
                         ::testing::Values(GateCase{1, 0, 0, false}, GateCase{0, 1, 0, false},
                                           GateCase{1, 1, 0, true}, GateCase{2, 0, 0, true},
                                           GateCase{0, 0, 1, true},
                                           GateCase{2147483647, 2147483647, 0, true})); // no wrap

TEST(PlayFlowCountdownRoutine, AutoSpinCountsThreeTwoOneGoAndFreezesTheCraftSideways) {
    Play play(withStore({}, "auto-spin"));
    Player& p = play.p();
    play.h().step(1);
    EXPECT_TRUE(p.gameStarted) << "startGame() runs with the countdown";
    EXPECT_EQ(uint8_t(p.rb->constraints()), 5) << "freeze-position-x and freeze-rotation";
    // Begins with the label already up after start-up, so back() has something to compare with;
    // after that only changes are recorded, not every frame.
    std::vector<std::string> shown{play.text(p.countDown)};
    // Two seconds of frames, enough for all the beats and for the label to be hidden afterwards.
    for (int frame = 0; frame < 120; ++frame) {
        play.h().step(1);
        if (play.text(p.countDown) != shown.back()) shown.push_back(play.text(p.countDown));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    EXPECT_FALSE(p.countDown->object().activeSelf()) << "hidden when the last beat ends";
    // Four labels appear but the sound plays three times, so one of the beats goes without it.
    EXPECT_EQ(play.h().sounds().plays("ButtonPress"), 3);
    EXPECT_FLOAT_EQ(play.h().sounds().lastPlay("ButtonPress")->pitch, 2.0f);
}
