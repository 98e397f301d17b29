// Start-up of a play: the first play on an empty store, the menu by play count, the new-skin
// announcement and its damaged values, the developer reset, the settings intake.
#include "play_flow_fixture.hpp"
#include "support/fake_services.hpp"

#include "progression/upgrade_system.hpp"
#include "settings/project_game_settings.hpp"

using namespace playtest;

// Each case builds a headless play, steps it frame by frame and reads the Player's fields, the
// menu objects and the saved store. Order matters: a seed goes in with the harness options, while
// a switch on the Player or an installed service has to be in place between building the play and
// the first step, since start-up runs inside that step. Later frames then show what follows from
// touches, a settings event or a pause and resume.
TEST(PlayFlowStartup, FirstPlayOnEmptyStoreSkipsAirTutorialAndShowsGroundPromptFrom21stFrame) {
    Play play;
    Player& p = play.p();
    play.h().step(1); // start-up and the first frame
    EXPECT_FLOAT_EQ(p.maxHeigthRecord, 20.0f);
    EXPECT_FALSE(p.needShowTutorialAir);
    EXPECT_TRUE(p.canPlay);
    EXPECT_TRUE(p.gameStarted);
    EXPECT_FALSE(p.canCount);
    EXPECT_FALSE(p.skinsButton->activeSelf());
    EXPECT_TRUE(p.settingsButton->activeSelf());
    EXPECT_TRUE(p.gameUI->activeSelf()); // the tutorial ended at once
    play.h().step(19);                    // 20 frames: the prompt is still pending
    EXPECT_FALSE(p.tutorial->activeSelf());
    play.h().step(1);
    EXPECT_TRUE(p.tutorial->activeSelf());

    // Steer up and leap: the prompt goes with the first frame out of the water.
    play.h().hold(kOpenWater);
    ASSERT_TRUE(play.stepUntil([&] { return p.craftAngle() > 60 && p.craftAngle() < 100; }, 60));
    play.h().release();
    EXPECT_TRUE(p.canCount); // the accepted touch started the clock
    ASSERT_TRUE(play.stepUntil([&] { return p.outOutWater; }, 300));
    EXPECT_TRUE(p.tutorial->activeSelf()) << "hidden only in the frame after the exit";
    play.h().step(1);
    EXPECT_FALSE(p.tutorial->activeSelf());
    EXPECT_FALSE(p.needShowTutorial);
}

namespace {
// Records the offers of the cross-promotion card.
struct CrossPromotionSpy : CrossPromotionService {
    int offers = 0;
    // Ignores the transform and answers true each time, so the test judges by the number of calls
    // alone.
    bool tryShowCrossPromotionAmbient(sd::Transform&) override {
        ++offers;
        return true;
    }
};
} // namespace

// One row: the play count seeded into the store, whether the skins button is then live, and
// whether the card is offered.
struct PlayCountCase {
    int playCount;
    bool skins;
    bool crossPromotion;
};

class PlayFlowPlayCount : public ::testing::TestWithParam<PlayCountCase> {};

TEST_P(PlayFlowPlayCount, MenuFollowsThePlaysEnded) {
    const PlayCountCase c = GetParam();
    Play play(withStore([&](sd::PrefsStore& s) { s.setInt("PLAY_COUNT", c.playCount); }));
    Player& p = play.p();
    auto spy = std::make_shared<CrossPromotionSpy>();
    // Goes in after the harness is built but before the first step, so the spy is already there
    // when the menu starts up.
    Varosh::CrossPromotion.install(spy);
    play.h().step(2);
    EXPECT_EQ(p.skinsButton->activeSelf(), c.skins);
    EXPECT_TRUE(p.settingsButton->activeSelf());
    // Being hidden is not enough: a button that is off must have no listener either, and one that
    // is on has exactly one, so a press cannot act twice.
    EXPECT_EQ(p.skinsButton->getComponent<sd::Button>()->listenerCount(), c.skins ? 1u : 0u);
    // Two frames have run by now, so a count of 1 also shows that the offer is not repeated every
    // frame.
    EXPECT_EQ(spy->offers, c.crossPromotion ? 1 : 0);
}

// The counts sit on both thresholds: skins open from the first ended play, the card only from the
// second.
INSTANTIATE_TEST_SUITE_P(Counts, PlayFlowPlayCount,
                         ::testing::Values(PlayCountCase{0, false, false}, PlayCountCase{1, true, false},
                                           PlayCountCase{2, true, true}));

TEST(PlayFlowStartup, NewSkinIsAnnouncedOnceAndAnOutOfRangeValueIsDropped) {
    {
        // The inner block destroys this play before the loop builds the next, so the test never
        // has two programs running at once.
        Play play(withStore([](sd::PrefsStore& s) { s.setInt("SHOW_NEW_SKIN", 3); }));
        play.h().step(1);
        EXPECT_TRUE(play.p().newSkinsScreen->activeSelf());
        EXPECT_EQ(play.p().changeSkinTo, 3);
        // The announcement is used up by writing 0 back. The fallback of -1 tells a stored 0 from
        // a missing key.
        EXPECT_EQ(play.h().store().getInt("SHOW_NEW_SKIN", -1), 0);
    }
    // Covers a negative value and both 8 and 9, so the upper limit is tested right at its edge as
    // well as beyond it.
    for (int damaged : {9, -2, 8}) {
        // Declared ahead of the play to catch the lines of its start-up, and made anew for each
        // value so that the count of one holds per value.
        sd::LogCapture log;
        Play play(withStore([&](sd::PrefsStore& s) { s.setInt("SHOW_NEW_SKIN", damaged); }));
        play.h().step(1);
        EXPECT_FALSE(play.p().newSkinsScreen->activeSelf()) << damaged;
        EXPECT_EQ(play.p().changeSkinTo, 0) << damaged;
        EXPECT_EQ(play.h().store().getInt("SHOW_NEW_SKIN", -1), 0) << damaged;
        EXPECT_EQ(log.count("SHOW_NEW_SKIN"), 1) << damaged;
    }
}

TEST(PlayFlowStartup, ResetHighscoreWipesTheWholeStore) {
    Play play(withStore([](sd::PrefsStore& s) {
        s.setInt("GoldAmount", 500);
        s.setFloat("maxHeigthRecord", 80.0f);
        s.setInt("UPGRADE_LEVEL_0", 3);
    }));
    // Has to be set before the first step, because the wipe belongs to start-up and the record is
    // read there too.
    play.p().resetHighscore = true; // the level's switch, before the first frame
    play.h().step(1);
    // The same 20 that an empty store gives: the seeded 80 is gone from the running Player as well
    // as from the store.
    EXPECT_FLOAT_EQ(play.p().maxHeigthRecord, 20.0f);
    EXPECT_FALSE(play.h().store().hasKey("GoldAmount"));
    EXPECT_FALSE(play.h().store().hasKey("UPGRADE_LEVEL_0"));
    // The starting record of 20 lives in the Player only; this frame does not write it back under
    // the key.
    EXPECT_FALSE(play.h().store().hasKey("maxHeigthRecord"));
}

TEST(PlayFlowStartup, RunningTotalsAndUpgradeFactorsComeFromTheStore) {
    // The six totals are all different numbers, so a total read from the wrong key fails its
    // check.
    Play play(withStore([](sd::PrefsStore& s) {
        s.setInt("TOTAL_ALTITUDE", 120);
        s.setInt("TOTAL_BACKFLIPS", 7);
        s.setInt("PERFECT_DIVE", 4);
        s.setInt("HIT_DRONES", 2);
        s.setInt("LATERAL_MOVEMENT", 300);
        s.setInt("LATERAL_MOVEMENT_UNDERWATER", 90);
        s.setInt("UPGRADE_LEVEL_2", 3);
    }));
    Player& p = play.p();
    play.h().step(1);
    EXPECT_FLOAT_EQ(p.totalHeigth, 120);
    EXPECT_EQ(p.totalSpins, 7);
    EXPECT_EQ(p.totalPerfectDives, 4);
    EXPECT_EQ(p.dronesHit, 2);
    EXPECT_FLOAT_EQ(p.lateralMovement, 300);
    EXPECT_FLOAT_EQ(p.lateralMovementUnderwater, 90);
    // Earnings level 3 with the shipped multipliers of 15 %.
    EXPECT_FLOAT_EQ(p.coinsUpgrade, 0.45f);
    // Coins and backflips share one stored level: key 2 alone feeds both factors, 3 * 15 / 100 =
    // 0.45.
    EXPECT_FLOAT_EQ(p.backflipUpgrade, 0.45f);
}

TEST(PlayFlowStartup, HugeStoredUpgradeLevelsGiveTheWholeProduct) {
    constexpr int32_t kMax = 2147483647;
    Play play(withStore([](sd::PrefsStore& s) {
        s.setInt("UPGRADE_LEVEL_0", kMax);
        s.setInt("UPGRADE_LEVEL_1", kMax);
    }));
    play.h().step(1);
    auto ratios = UpgradeSystem::instance->getRatios();
    // Widened before multiplying, because the product leaves 32 bits: with a ratio of 15 it is
    // 32,212,254,705, and the factor is about 322,122,547. A narrower product would overflow
    // before the division.
    EXPECT_FLOAT_EQ(play.p().speedUpgrade, float(int64_t(kMax) * ratios[0]) / 100.0f);
    EXPECT_FLOAT_EQ(play.p().timeUpgrade, float(int64_t(kMax) * ratios[1]) / 100.0f);
}

TEST(PlayFlowStartup, SettingsUpdateChangesTuningAtOnceButNotTheRunningTimer) {
    Play play;
    Player& p = play.p();
    play.h().step(1);
    EXPECT_FLOAT_EQ(p.timerInitial, 20.0f); // 20000 ms on the wire
    EXPECT_FLOAT_EQ(p.speed, 7.5f);
    play.h().hold(kOpenWater);
    play.h().step(30);
    play.h().release();
    ASSERT_TRUE(p.canCount);
    // Taken after the release with the clock already started; it is the value that the update must
    // leave alone.
    float running = p.timerCurrent;

    auto service = std::make_shared<FakeSettings>();
    // Starts from the settings in use, so the fields not changed below keep their usable values.
    service->settings() = currentProjectGameSettings();
    service->settings().upgradeSettings->time->timerInitial = 45000;
    service->settings().upgradeSettings->speed->playerInitialSpeed = 11;
    service->settings().gameplaySettings->waterRotationSpeed = 3;
    service->settings().playsForTripleCollect = 5;
    Varosh::GameSettings.install(service);
    // No frame is stepped between this and the checks, so they pass only if the handlers run
    // inside raise().
    GameSettingsEvents::GameSettingsUpdated.raise();

    EXPECT_FLOAT_EQ(p.timerInitial, 45.0f);
    EXPECT_FLOAT_EQ(p.speed, 11.0f);
    EXPECT_FLOAT_EQ(p.waterRotationSpeed, 3.0f);
    EXPECT_EQ(p.playsForTriple, 5);
    // The new length of 45 s applies to timerInitial only; copying it into the running clock would
    // hand the player extra time in mid-play.
    EXPECT_FLOAT_EQ(p.timerCurrent, running);
    play.h().step(1);
    EXPECT_LT(p.timerCurrent, running) << "the clock keeps counting from where it was";
}

TEST(PlayFlowStartup, ResumeRunsTheOfflineCheckAndPauseDoesNot) {
    Play play;
    play.h().step(2);
    // Start-up has already run by now, so a stamp may exist; removing it makes a later one proof
    // of a new check.
    play.h().store().deleteKey("LAST_OPEN"); // no stamp: the next check writes one
    play.h().engine().setAppPaused(true);
    play.h().step(2);
    EXPECT_FALSE(play.h().store().hasKey("LAST_OPEN")) << "a pause alone checks nothing";
    play.h().engine().setAppPaused(false);
    // One frame after the resume is enough for the stamp to be back.
    play.h().step(1);
    EXPECT_TRUE(play.h().store().hasKey("LAST_OPEN"));
}
