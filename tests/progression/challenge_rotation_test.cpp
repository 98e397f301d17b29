// Challenges: the current record and its level, the progress hook, completion once with its
// event and banners, the claim, the panels, and the shipped rotation.
#include "progression_fixture.hpp"

#include "gameplay/player.hpp"
#include "progression/challenge_records.hpp"
#include "progression/challenge_system.hpp"
#include "progression/gold_system.hpp"

using namespace progression_test;
using T = ChallengeType;

namespace {

// Drives the challenge system in a small scene built by hand, with a disabled player whose figures
// the tests set directly. A test seeds the store and, if needed, replaces the records, then calls
// start, which loads a fresh scene and picks up its system. Play goes through init and playFrame,
// while the panels go through createNewChallange, onPopulateUI and a press of the claim button.
// The store outlives a scene load, so claims, order and running totals carry over from one start
// to the next. The last test checks the shipped list by itself.
constexpr auto record = challengeRecord;

class Challenges : public World {
protected:
    // Each record gives its kind, its order in the rotation, the targets per level and the
    // matching rewards. For BACKFLIPS, level 0 asks for 2 and pays 40, and level 2 asks for 4 and
    // pays 110. The orders run from 0 to 2, which the wrap and damaged order tests rely on.
    std::vector<Challenge> records{
        record(T::BACKFLIPS, 0, {2, 3, 4}, {40, 70, 110}),
        record(T::HIT_DRONES, 1, {3, 10}, {60, 120}),
        record(T::REACH, 2, {30, 50}, {50, 80}),
    };

    // May be called several times in a test. Each call builds a new scene and refills the
    // fixture's pointers, so anything taken from the previous scene must not be used afterwards.
    void start() {
        load([this](sd::Scene& s) { build(s); });
        system = ChallengeSystem::instance.get();
        ASSERT_NE(system, nullptr);
    }

    void build(sd::Scene& s) override {
        sd::SceneObject* canvas = canvasIn(s);
        s.createObject("GoldSystem")->addComponent<GoldSystem>();
        auto* c = s.createObject("ChallengeSystem")->addComponent<ChallengeSystem>();
        // Taken from the fixture at each load, so a test that assigns `records` must do so before
        // it calls start.
        c->challenges = records;
        banner = child(s, "NewChallenge", canvas);
        // The resting place of the banner. The slide test expects it to come back to x = 700 after
        // starting off screen.
        banner->transform().setLocalPosition({700, 1500, 0});
        bannerText = text(s, "Description", banner);
        bannerProgress = text(s, "Progress", banner);
        banner->setActive(false);
        done = child(s, "ChallengeComplete", canvas);
        done->transform().setLocalPosition({640, 1300, 0});
        text(s, "Title", done);
        doneText = text(s, "Description", done);
        done->setActive(false);
        small = child(s, "Small", canvas);
        smallText = text(s, "Text", small);
        small->setActive(false);
        panel = child(s, "NewChallengeUI", canvas);
        panelText = text(s, "Description", panel);
        progress = child(s, "Progress", panel);
        progressText = text(s, "Text", progress);
        claimPanel = child(s, "ChallengeCompletedUI", canvas);
        claimText = text(s, "Description", claimPanel);
        rewardText = text(s, "Reward", claimPanel);
        claimButton = button(s, "Claim", claimPanel);
        claimPanel->setActive(false);
        // The system receives just the parent objects and reaches the texts and the claim button
        // through their children, so the hierarchy built above is part of what is tested.
        c->newChallenge = banner;
        c->challangeComplete = done;
        c->challangeCompleteSmall = small;
        c->newChallengeUI = panel;
        c->challengeCompletedUI = claimPanel;
        endScreen = child(s, "GameEndedScreen", canvas);
        endScreen->setActive(false);
        sd::SceneObject* craft = s.createObject("Player");
        player = craft->addComponent<Player>();
        player->setEnabled(false); // the hook is driven by the test, not the play
        // While this screen is active the hook feeds nothing, which the test of cumulative kinds
        // uses.
        player->gameEndedScreen = endScreen;
    }

    // One frame of play: the hook feeds the player's figures, then the frame runs.
    void playFrame() {
        player->checkChallenges();
        engine.frame();
    }

    ChallengeSystem* system = nullptr;
    Player* player = nullptr;
    sd::SceneObject *banner = nullptr, *done = nullptr, *small = nullptr, *panel = nullptr, *progress = nullptr,
                    *claimPanel = nullptr, *endScreen = nullptr;
    sd::UIText *bannerText = nullptr, *bannerProgress = nullptr, *doneText = nullptr, *smallText = nullptr,
               *panelText = nullptr, *progressText = nullptr, *claimText = nullptr, *rewardText = nullptr;
    sd::Button* claimButton = nullptr;
};

TEST_F(Challenges, LevelFollowsClaimsOfItsKindAndStopsAtTheLastTarget) {
    struct Case {
        int32_t claims, level, target, reward;
    };
    // The level is the number of claims, held at the last index. With three targets, 5 claims give
    // level 2, so the target stays 4 and the reward 110.
    for (Case c : {Case{0, 0, 2, 40}, Case{1, 1, 3, 70}, Case{5, 2, 4, 110}}) {
        SavedKeys::Challenge_[size_t(T::BACKFLIPS)].set(c.claims);
        start();
        Challenge* current = system->getNewChallenge();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->level, c.level) << c.claims << " claims";
        EXPECT_EQ(current->getTaskAmount(), c.target);
        EXPECT_EQ(current->getTaskReward(), c.reward);
    }
}

TEST_F(Challenges, DescriptionsUseTheirKindsTextsWithTheTarget) {
    // Replaces the text of one kind with one that has the placeholder twice, to show that both are
    // filled in. The milestone takes its text from its own description field instead.
    texts->texts["ResultsScreen.Challenge3"] = "Do {0} backflips in one jump ({0}!)";
    Challenge flips = record(T::BACKFLIPS, 0, {4}, {1});
    Challenge climb = record(T::TOTAL_ALTITUDE, 0, {300}, {1});
    Challenge milestone = record(T::REACH_MILESTONE, 0, {0}, {1});
    milestone.description = "Welcome gift of {0}";
    EXPECT_EQ(flips.getDescription(), "Do 4 backflips in one jump (4!)");
    EXPECT_EQ(climb.getDescription(), "Climb 300 in total");
    EXPECT_EQ(milestone.getDescription(), "Welcome gift of 0");
}

TEST_F(Challenges, NoCompletionBeforeInit) {
    start();
    system->createNewChallange();
    // Well above the target of 2, so it is the missing init, and not a lack of progress, that
    // keeps the challenge open.
    player->lastSpins = 9;
    for (int i = 0; i < 10; ++i) playFrame();
    EXPECT_EQ(analytics->count("challenge_complete"), 0);
    EXPECT_EQ(SavedKeys::REDEEEM_LAST_CHALLENGE.get(), 0);
}

TEST_F(Challenges, BackflipsInOneJumpCompleteOnceWithTheEventAndBanners) {
    // These levels come back as event parameters: index 0 as speed, index 2 as bonus. Index 1 is
    // left unset and is reported as time 0.
    SavedKeys::UPGRADE_LEVEL[0].set(3);
    SavedKeys::UPGRADE_LEVEL[2].set(1);
    start();
    system->init();
    system->init(); // acts once
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(bannerText->text(), "Do 2 backflips in one jump");
    // The banner starts at x = 1170 and slides to the 700 it was given in build, arriving within
    // the 61 frames run next.
    EXPECT_FLOAT_EQ(banner->transform().localPosition().x, 90 + 1080) << "slides in from off the right edge";
    engine.runFrames(61);
    EXPECT_FLOAT_EQ(banner->transform().localPosition().x, 700);

    player->lastSpins = 1;
    playFrame();
    EXPECT_EQ(bannerProgress->text(), "1/2");
    player->lastSpins = 0; // a water entry starts the count again
    playFrame();
    EXPECT_EQ(analytics->count("challenge_complete"), 0);
    player->lastSpins = 2;
    playFrame();
    // The figure drops back to 0 and thirty more frames run. Completion must neither be undone nor
    // reported again.
    player->lastSpins = 0;
    for (int i = 0; i < 30; ++i) playFrame();

    ASSERT_EQ(analytics->count("challenge_complete"), 1);
    const Event& e = *analytics->last("challenge_complete");
    // Comparing whole vectors also fixes the order of the parameters, not only their names.
    EXPECT_EQ(paramNames(e), (std::vector<std::string>{"name", "ammount", "reward", "type", "speed", "time", "bonus"}));
    EXPECT_EQ(paramText(e, "name"), "Do 2 backflips in one jump");
    EXPECT_EQ(paramText(e, "ammount"), "2");
    EXPECT_EQ(paramText(e, "reward"), "40");
    EXPECT_EQ(paramText(e, "type"), "Challenge");
    EXPECT_EQ(paramText(e, "speed"), "3");
    EXPECT_EQ(paramText(e, "time"), "0");
    EXPECT_EQ(paramText(e, "bonus"), "1");
    // The flag set to 1 marks a reward waiting to be claimed. It is in the store, so it survives a
    // change of scene.
    EXPECT_EQ(SavedKeys::REDEEEM_LAST_CHALLENGE.get(), 1);

    engine.runFrames(40); // the in-play banner is off screen, the completed one slides in
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(done->activeSelf());
    EXPECT_EQ(doneText->text(), "Do 2 backflips in one jump");
    engine.runFrames(60);
    EXPECT_FLOAT_EQ(done->transform().localPosition().x, 640);
    engine.runFrames(4 * 60);
    EXPECT_FALSE(done->activeSelf()) << "it slides out again after three seconds";
    EXPECT_EQ(analytics->count("challenge_complete"), 1);
}

TEST_F(Challenges, APendingClaimShowsTheSmallIndicatorAndReportsNothing) {
    // Set before the load, as if the challenge had been completed earlier. init then shows the
    // small indicator in place of the banner, and 5 spins against a target of 2 must not complete
    // it a second time.
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(1);
    start();
    system->init();
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(small->activeSelf());
    EXPECT_EQ(smallText->text(), "Do 2 backflips in one jump");
    player->lastSpins = 5;
    for (int i = 0; i < 5; ++i) playFrame();
    EXPECT_EQ(analytics->count("challenge_complete"), 0);
    system->close();
    EXPECT_FALSE(small->activeSelf());
}

TEST_F(Challenges, MilestoneReceivesNoProgressAndCompletesOnlyAtZeroOrBelow) {
    // The amount stays at 0 whatever the player does. Against a target of 5 it never gets there,
    // while against 0 it is enough at once.
    for (int32_t target : {5, 0}) {
        records = {record(T::REACH_MILESTONE, 0, {target}, {25})};
        // The store lasts through both rounds, so the pending flag is cleared to keep one round's
        // completion from blocking the next.
        SavedKeys::REDEEEM_LAST_CHALLENGE.set(0);
        analytics->events.clear();
        start();
        system->init();
        player->maxHeigth = 500;
        player->totalSpins = 500;
        for (int i = 0; i < 5; ++i) playFrame();
        EXPECT_EQ(system->currentChallenge->getCurrentAmount(), 0) << "target " << target;
        EXPECT_EQ(analytics->count("challenge_complete"), target <= 0 ? 1 : 0) << "target " << target;
    }
}

TEST_F(Challenges, CumulativeKindsKeepTheirTotalInTheStore) {
    records = {record(T::HIT_DRONES, 0, {3}, {60})};
    start();
    system->init();
    // Two of the three drones needed, so the total is written without completing the challenge.
    player->dronesHit = 2;
    playFrame();
    EXPECT_EQ(SavedKeys::HIT_DRONES.get(), 2);
    EXPECT_EQ(SavedKeys::TOTAL_BACKFLIPS.get(), 0) << "only the current kind's total is written";
    endScreen->setActive(true);
    // Would reach the target of 3 if it were fed. The stored total staying at 2 shows that the
    // results screen stops the hook before it writes.
    player->dronesHit = 3;
    playFrame();
    EXPECT_EQ(SavedKeys::HIT_DRONES.get(), 2) << "nothing is fed while the results are shown";
    EXPECT_EQ(analytics->count("challenge_complete"), 0);
}

TEST_F(Challenges, SpeedIsTheMultipleOfTheBaseSpeed) {
    records = {record(T::SPEED, 0, {3}, {80})};
    start();
    system->init();
    player->speed = 7.5f;
    // The amount works out as (speed + acc) / speed, truncated: (7.5 + 14.9) / 7.5 is 2.99 and
    // counts as 2. With acc at 15 it is exactly 3 and meets the target.
    player->acc = 14.9f; // 2.99 times the base
    playFrame();
    EXPECT_EQ(system->currentChallenge->getCurrentAmount(), 2);
    player->acc = 15.0f;
    playFrame();
    EXPECT_EQ(analytics->count("challenge_complete"), 1);
}

TEST_F(Challenges, PanelShowsStoredProgressOnlyForTheFourCumulativeKinds) {
    struct Case {
        T type;
        bool shown;
    };
    for (Case c : {Case{T::TOTAL_ALTITUDE, true}, Case{T::TOTAL_BACKFLIPS, true}, Case{T::HIT_DRONES, true},
                   Case{T::PERFECT_DIVE, true}, Case{T::LATERAL_MOVEMENT, false}, Case{T::REACH, false},
                   Case{T::BACKFLIPS, false}}) {
        records = {record(c.type, 0, {9}, {10})};
        // Null for a kind that keeps no running total, hence the checks before each use.
        const IntKey* total = runningTotalKey(c.type);
        if (total) total->set(4);
        start();
        system->createNewChallange();
        system->onPopulateUI();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_FALSE(claimPanel->activeSelf());
        EXPECT_EQ(progress->activeSelf(), c.shown) << challenge_type::name(c.type);
        if (c.shown) {
            EXPECT_EQ(progressText->text(), "4/9") << challenge_type::name(c.type);
        }
        // The store is shared by the rounds of this loop, so the total is put back to 0 before the
        // next kind is tried.
        if (total) total->set(0);
    }
}

TEST_F(Challenges, ClaimPaysOnceAdvancesAndClearsTheTotals) {
    SavedKeys::GoldAmount.set(100);
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(1);
    SavedKeys::Current_Challenge.set(1); // HIT_DRONES, level 0: reward 60
    // Six totals are given a value although the current kind uses one of them, because a claim is
    // expected to clear the others as well.
    for (const IntKey* k : {&SavedKeys::TOTAL_ALTITUDE, &SavedKeys::TOTAL_BACKFLIPS, &SavedKeys::PERFECT_DIVE,
                            &SavedKeys::LATERAL_MOVEMENT, &SavedKeys::LATERAL_MOVEMENT_UNDERWATER, &SavedKeys::HIT_DRONES})
        k->set(7);
    start();
    system->createNewChallange();
    system->onPopulateUI();
    system->onPopulateUI(); // filled twice (end screen, then title): still one payment
    EXPECT_TRUE(claimPanel->activeSelf());
    EXPECT_EQ(claimText->text(), "Hit 3 drones");
    EXPECT_EQ(rewardText->text(), "60");

    sd::LogCapture log;
    claimButton->press();
    // The second press finds the reward already claimed. The balance is 100 + 60 = 160, not 220,
    // and the order moves on by one, not two.
    claimButton->press();
    EXPECT_EQ(GoldSystem::instance->getGold(), 160);
    EXPECT_EQ(SavedKeys::Challenge_[size_t(T::HIT_DRONES)].get(), 1);
    EXPECT_EQ(SavedKeys::Current_Challenge.get(), 2);
    EXPECT_EQ(SavedKeys::REDEEEM_LAST_CHALLENGE.get(), 0);
    for (const IntKey* k : {&SavedKeys::TOTAL_ALTITUDE, &SavedKeys::TOTAL_BACKFLIPS, &SavedKeys::PERFECT_DIVE,
                            &SavedKeys::LATERAL_MOVEMENT, &SavedKeys::LATERAL_MOVEMENT_UNDERWATER, &SavedKeys::HIT_DRONES})
        EXPECT_EQ(k->get(), 0) << k->name;
    // The log line carries the value from before the reset, so it shows 7 although the key already
    // reads 0 here.
    EXPECT_EQ(log.count("PERFECT_DIVE antes de zerar: 7"), 1);
    EXPECT_FALSE(claimPanel->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panelText->text(), "Reach an altitude of 30");
    EXPECT_FALSE(progress->activeSelf());
    EXPECT_EQ(system->currentChallenge->getChallengeType(), T::REACH);
}

TEST_F(Challenges, RotationWrapsAfterTheLastRecord) {
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(1);
    // The last of the three orders. The one after it would be 3, which has no record, so the claim
    // goes back to 0.
    SavedKeys::Current_Challenge.set(2);
    start();
    system->createNewChallange();
    system->onPopulateUI();
    claimButton->press();
    EXPECT_EQ(SavedKeys::Current_Challenge.get(), 0);
    EXPECT_EQ(system->currentChallenge->getChallengeType(), T::BACKFLIPS);
}

TEST_F(Challenges, ClaimOfAHugeDamagedLevelKeepsItAtTheLastTarget) {
    // The largest 32-bit value: adding one more claim would overflow to a negative number, so the
    // count has to stay where it is.
    SavedKeys::Challenge_[size_t(T::REACH)].set(2147483647);
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(1);
    SavedKeys::Current_Challenge.set(2);
    start();
    system->createNewChallange();
    system->onPopulateUI();
    claimButton->press();
    EXPECT_EQ(SavedKeys::Challenge_[size_t(T::REACH)].get(), 2147483647) << "no wrap to the first target";
}

TEST_F(Challenges, AStoredOrderWithoutARecordWrapsToTheFirst) {
    // The records have orders 0 to 2, so 12 matches none. The first record is shown and 0 is
    // written back, so that a later claim moves on to order 1 and not to 13.
    SavedKeys::Current_Challenge.set(12);
    sd::LogCapture log;
    start();
    Challenge* current = system->getNewChallenge();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->order, 0);
    EXPECT_EQ(log.count("Current_Challenge 12 names no challenge record"), 1);
    EXPECT_EQ(SavedKeys::Current_Challenge.get(), 0) << "claims move on from the record shown";
}

TEST_F(Challenges, ClaimOnALaterTitleScreen) {
    start();
    system->init();
    player->lastSpins = 2;
    playFrame();
    EXPECT_EQ(SavedKeys::REDEEEM_LAST_CHALLENGE.get(), 1);
    system->close();
    system->onPopulateUI(); // the results screen offers the claim; the player leaves it for later

    // Nothing is handed over between the two systems except the store: the pending flag and the
    // unchanged order are enough for the new one to offer the same 40 gold.
    start(); // the title scene: its own challenge system
    system->createNewChallange();
    system->onPopulateUI();
    EXPECT_TRUE(claimPanel->activeSelf());
    EXPECT_EQ(claimText->text(), "Do 2 backflips in one jump");
    claimButton->press();
    EXPECT_EQ(GoldSystem::instance->getGold(), 40);
    EXPECT_EQ(panelText->text(), "Hit 3 drones");
}

TEST_F(Challenges, ScreenScaleOfTheCanvasIsOne) {
    start();
    EXPECT_EQ(system->ScreenScale(), (sd::Vec2{1, 1}));
}

TEST(ShippedChallenges, FormARotationThatCanAlwaysComplete) {
    std::vector<Challenge> list = shippedChallengeRecords();
    ASSERT_FALSE(list.empty());
    // N orders, each within 0 to N - 1 and none seen twice, leave no gap, so stepping from one
    // order to the next finds a record each time.
    std::vector<bool> seen(list.size(), false);
    for (const Challenge& c : list) {
        SCOPED_TRACE(std::string(challenge_type::name(c.type)));
        ASSERT_GE(c.order, 0);
        ASSERT_LT(size_t(c.order), list.size());
        EXPECT_FALSE(seen[size_t(c.order)]) << "orders are 0 to N - 1, each once";
        seen[size_t(c.order)] = true;
        ASSERT_FALSE(c.taskAmount.empty());
        EXPECT_GE(c.taskReward.size(), c.taskAmount.size());
        for (size_t i = 1; i < c.taskAmount.size(); ++i) {
            EXPECT_GT(c.taskAmount[i], c.taskAmount[i - 1]) << "harder per level";
            EXPECT_GT(c.taskReward[i], c.taskReward[i - 1]) << "pays more per level";
        }
        if (c.type == T::REACH_MILESTONE) {
            // With its amount fixed at 0, a milestone with a positive target could never complete
            // and the rotation would stop there.
            for (int32_t target : c.taskAmount) EXPECT_LE(target, 0) << "a milestone gets no progress";
        }
        if (c.type != T::REACH_MILESTONE) {
            // Progress starts at 0, so a target of 0 or less would be met at once. The first
            // target is enough to look at, as the check above wants later ones to be larger.
            EXPECT_GT(c.taskAmount.front(), 0) << "nothing completes by itself";
        }
    }
}

} // namespace
