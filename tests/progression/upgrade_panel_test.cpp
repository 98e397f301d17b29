// The upgrade panel: unlocking, prices and "MAX", the prompt arrow, paid and free upgrades, the
// start counters and new prices from a settings update.
#include "progression_fixture.hpp"

#include "engine/physics/physics.hpp"
#include "levels/game_level.hpp"
#include "progression/gold_system.hpp"
#include "progression/upgrade_system.hpp"

using namespace progression_test;
using Result = AdsManager::VideoResult;

namespace {

// Checks the upgrade panel by starting a scene with a chosen balance and reading what its three
// entries show. build() makes the wallet, the panel and the UpgradeSystem, and keeps pointers to
// each entry's widgets in this struct. start() stores the balance, loads that scene and refreshes
// the panel. Levels and start counters live in saved keys, so calling start() repeatedly in a test
// plays successive launches, and keys must be set before the call. A last fixture repeats the
// check in the real level with the shipped prices.
struct EntryView {
    sd::Button* button;
    sd::UIImage* face;
    sd::UIText *level, *percent, *cost, *label;
    sd::SceneObject *badge, *arrow;
};

class UpgradePanel : public World {
protected:
    // Short price lists keep the edges within reach. Speed has four prices but a cap of 3, so it
    // ends at the cap; time ends after two prices and earnings after three. Both the free-offer
    // count and the arrow prompt are 2. The settings are changed here because the scene reads them
    // when it starts.
    UpgradePanel() {
        auto& up = *gameSettings().upgradeSettings;
        up.speed->cost = listOf({50, 85, 135, 195});
        up.time->cost = listOf({40, 70});
        up.earnings->cost = listOf({60, 105, 165});
        up.speed->speedUpgradeMultiplier = 15;
        up.speed->speedButtonCap = 3;
        gameSettings().startsForFreeUpgrade = 2;
        gameSettings().gameplaySettings->upgradeArrows->upgradePrompt = 2;
    }

    // One scene start: the wallet and the panel wake, the panel starts, then the refresh that
    // the player's start-up makes, then one more frame (the free offers run after it).
    void start(int32_t balance) {
        // Stored before the load so that the wallet wakes with this balance.
        SavedKeys::GoldAmount.set(balance);
        load([this](sd::Scene& s) { build(s); });
        system = UpgradeSystem::instance.get();
        ASSERT_NE(system, nullptr);
        system->UpdateInterface(true);
        engine.frame();
    }

    void build(sd::Scene& s) override {
        sd::SceneObject* canvas = canvasIn(s);
        s.createObject("GoldSystem")->addComponent<GoldSystem>();
        panel = child(s, "Upgrades", canvas);
        panel->setActive(false); // as the level has it: hidden until a refresh unlocks it
        backdrop = child(s, "Backdrop", canvas);
        backdrop->setActive(false);
        // The index is the upgrade's number in the saved keys as well: 0 is speed, 1 is time, 2 is
        // earnings.
        for (int i = 0; i < 3; ++i) {
            sd::SceneObject* e = child(s, "Entry" + std::to_string(i), panel);
            EntryView v{};
            v.button = e->addComponent<sd::Button>();
            // Level and Percent hang under the face, the other parts directly under the entry.
            // UpgradeSystem is given only the panel, so it has to reach them through this tree.
            sd::SceneObject* face = child(s, "Face", e);
            v.face = face->addComponent<sd::UIImage>();
            v.level = text(s, "Level", face);
            v.percent = text(s, "Percent", face);
            v.cost = text(s, "Cost", e);
            v.label = text(s, "Label", e);
            v.badge = child(s, "VideoBadge", e);
            v.badge->setActive(false);
            v.arrow = child(s, "PromptArrow", e);
            v.arrow->setActive(false);
            // Overwritten by each build, so entry() refers to the latest scene.
            views[size_t(i)] = v;
        }
        auto* u = s.createObject("UpgradeSystem")->addComponent<UpgradeSystem>();
        u->upgrades = panel;
        u->upgradeButtonForcedBG = backdrop;
    }

    const EntryView& entry(int i) const { return views[size_t(i)]; }

    UpgradeSystem* system = nullptr;
    sd::SceneObject* panel = nullptr;
    sd::SceneObject* backdrop = nullptr;
    std::array<EntryView, 3> views{};
};

TEST_F(UpgradePanel, UnlocksAboveTenGoldAndStaysUnlocked) {
    start(10);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(SavedKeys::CAN_SHOW_UPGRADE.get(), 0);

    // 11 is the first balance that unlocks; 10 is still too little.
    start(11);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(SavedKeys::CAN_SHOW_UPGRADE.get(), 1);

    // The balance alone would not unlock the panel now; the stored flag keeps it open.
    start(0);
    EXPECT_TRUE(panel->activeSelf()) << "once unlocked the panel stays";
}

TEST_F(UpgradePanel, MaxAtTheListsEndAndAtTheButtonCap) {
    struct Case {
        int upgrade;
        int32_t level;
        const char* why;
    };
    // Time has prices for levels 0 and 1 only, so level 2 has nothing to buy. Speed at level 3
    // still has a price of 195, but the cap of 3 stops it.
    for (const Case& c : {Case{1, 2, "level equal to the length of the cost list"},
                          Case{0, 3, "level at the button cap although the list goes on"}}) {
        SavedKeys::UPGRADE_LEVEL[size_t(c.upgrade)].set(c.level);
        // With 5000 gold a disabled button cannot be due to the balance.
        start(5000);
        const EntryView& v = entry(c.upgrade);
        EXPECT_EQ(v.cost->text(), "MAX") << c.why;
        EXPECT_FALSE(v.button->interactable()) << c.why;
        EXPECT_FLOAT_EQ(v.face->color().a, 0.3f) << c.why;
        EXPECT_FLOAT_EQ(v.cost->color().a, 0.6f) << c.why;
        EXPECT_FALSE(v.arrow->activeSelf()) << c.why << ": no arrow toward what cannot be bought";
        // Put back so that the next case starts with only its own upgrade at the end.
        SavedKeys::UPGRADE_LEVEL[size_t(c.upgrade)].set(0);
    }
}

TEST_F(UpgradePanel, ShowsLevelPercentAndPrice) {
    // Level 2 gives 2 * 15 = 30 percent and takes the price at index 2 of 50, 85, 135, 195.
    SavedKeys::UPGRADE_LEVEL[0].set(2);
    start(100);
    EXPECT_EQ(entry(0).level->text(), "[lvl2]");
    EXPECT_EQ(entry(0).percent->text(), "30%");
    EXPECT_EQ(entry(0).cost->text(), "135");
    EXPECT_FALSE(entry(0).button->interactable()) << "135 is more than the balance of 100";
    EXPECT_EQ(entry(0).face->color(), (sd::Color{1, 1, 0.9f, 0.3f}));
    // Time is at level 0 and costs 40, so 100 gold is enough and its face is opaque.
    EXPECT_TRUE(entry(1).button->interactable());
    EXPECT_EQ(entry(1).face->color(), (sd::Color{1, 1, 0.9f, 1}));

    SavedKeys::UPGRADE_LEVEL[0].set(3);
    // With the cap still at 3, level 3 would be the end for speed; 24 makes it an ordinary level.
    gameSettings().upgradeSettings->speed->speedButtonCap = 24;
    start(1000);
    EXPECT_EQ(entry(0).level->text(), "[lvl3]");
    EXPECT_EQ(entry(0).percent->text(), "45%");
}

TEST_F(UpgradePanel, PriceEqualToTheBalanceIsBuyableWithoutArrow) {
    // Level 0 and a count far above the prompt of 2 would satisfy both arrow rules, so only the
    // equal price can hold the arrow back.
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[0].set(5);
    start(50); // speed level 0 costs 50
    EXPECT_TRUE(entry(0).button->interactable());
    // The scene start and the refresh together must leave one listener; with two, a single press
    // would be handled twice.
    EXPECT_EQ(entry(0).button->listenerCount(), 1u);
    EXPECT_FALSE(entry(0).arrow->activeSelf()) << "both arrow rules need the price below the balance";
}

TEST_F(UpgradePanel, ArrowForAFirstLevelBelowTheBalanceWithTheForcedBackdrop) {
    gameSettings().gameplaySettings->upgradeArrows->upgradeButtonForced = true;
    // One more than the speed price of 50. The arrow comes at the very first affordable start, as
    // level 0 does not wait for the prompt count.
    start(51);
    EXPECT_TRUE(entry(0).arrow->activeSelf());
    EXPECT_TRUE(backdrop->activeSelf());
    EXPECT_FALSE(entry(2).arrow->activeSelf()) << "earnings costs 60";
}

TEST_F(UpgradePanel, ArrowAfterEnoughAffordableStartsAtAHigherLevel) {
    // Above level 0 the arrow has to wait for the count: the first start brings it to 1, the
    // second to 2, which reaches the prompt.
    SavedKeys::UPGRADE_LEVEL[1].set(1); // time level 1 costs 70
    start(100);
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[1].get(), 1);
    EXPECT_FALSE(entry(1).arrow->activeSelf());
    start(100);
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[1].get(), 2);
    EXPECT_TRUE(entry(1).arrow->activeSelf()) << "upgradePrompt is 2";
}

TEST_F(UpgradePanel, StartCountSkipsALevelPastTheListsEnd) {
    // Index 7 has no price to compare with the balance, so even 100000 gold must not count as
    // enough, while speed at level 0 is counted as usual.
    SavedKeys::UPGRADE_LEVEL[2].set(7); // earnings has three prices
    sd::LogCapture log;
    start(100000);
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[2].get(), 0);
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[0].get(), 1);
    EXPECT_EQ(log.count("upgrade 0 has enough gold with 100000 gold and costs 50"), 1);
    EXPECT_EQ(log.count("upgrade 2 has enough gold"), 0);
    EXPECT_EQ(entry(2).cost->text(), "MAX");
}

TEST_F(UpgradePanel, HugeDamagedLevelsAndStartCountsDoNotWrap) {
    // The largest int32_t: adding one to it, or multiplying it by 15, does not fit in 32 bits.
    constexpr int32_t kMax = 2147483647;
    SavedKeys::UPGRADE_LEVEL[0].set(kMax);
    SavedKeys::UPGRADE_LEVEL[1].set(1); // 70: not affordable with 65
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[1].set(kMax);
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[2].set(kMax); // 60: affordable with 65
    // Already past the free-offer count of 2, so this start makes the offer for speed.
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].set(5);
    ads->ready.insert("reward_upgrade");
    start(65);
    EXPECT_EQ(entry(0).cost->text(), "MAX");
    // 2147483647 * 15 is 32212254705, so the product has to be formed in 64 bits.
    EXPECT_EQ(entry(0).percent->text(), std::to_string(int64_t(kMax) * 15) + "%");
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[1].get(), 0) << "past the free-offer count, so it starts over";
    // The largest count means an offer is due, and the offer sets it back to 0 instead of letting
    // it wrap to a negative number.
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[2].get(), kMax);

    ASSERT_TRUE(entry(0).badge->activeSelf()) << "a free offer even on the damaged level";
    entry(0).button->press();
    ads->answer(Result::Finished);
    // The granted level stays at the maximum; one more would turn it negative.
    EXPECT_EQ(SavedKeys::UPGRADE_LEVEL[0].get(), kMax);
}

TEST_F(UpgradePanel, PaidPurchase) {
    // A count above zero, so the 0 expected below must come from the purchase.
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[0].set(4);
    start(200);
    entry(0).button->press();
    EXPECT_EQ(GoldSystem::instance->getGold(), 150);
    EXPECT_EQ(SavedKeys::UPGRADE_LEVEL[0].get(), 1);
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[0].get(), 0);
    // 150 gold is more than the next price of 85, but the level is no longer 0 and the count has
    // restarted, so neither arrow rule holds.
    EXPECT_FALSE(entry(0).arrow->activeSelf());
    EXPECT_EQ(entry(0).level->text(), "[lvl1]");
    EXPECT_EQ(entry(0).cost->text(), "85");
    const Event* e = analytics->last("upgrade_speed");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(paramNames(*e), (std::vector<std::string>{"cost", "level", "type"}));
    EXPECT_EQ(paramText(*e, "cost"), "50");
    // The event carries the level before the purchase, not the new one.
    EXPECT_EQ(paramText(*e, "level"), "0");
    EXPECT_EQ(paramText(*e, "type"), "paid_coin_upgrade");
    EXPECT_EQ(platform.haptics.count(sd::HapticKind::Selection), 1);
}

TEST_F(UpgradePanel, FreeOfferAtTheThirdUnaffordableStart) {
    // 10 gold never unlocks the panel by itself, so the flag is set by hand.
    SavedKeys::CAN_SHOW_UPGRADE.set(1);
    ads->ready.insert("reward_upgrade");
    // 10 is below the cheapest price of 40, so all three upgrades count each start as
    // unaffordable: 1, then 2. The third start passes the limit of 2 and brings the offer.
    start(10);
    start(10);
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].get(), 2);
    EXPECT_FALSE(entry(0).badge->activeSelf());
    EXPECT_EQ(analytics->count("video_upgrade_offered"), 0);

    start(10);
    EXPECT_TRUE(entry(0).badge->activeSelf());
    EXPECT_FALSE(entry(0).cost->object().activeSelf());
    EXPECT_TRUE(entry(0).button->interactable());
    EXPECT_EQ(entry(0).face->color(), (sd::Color{1, 1, 0.9f, 1}));
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].get(), 0) << "the stored count restarts";
    // Many frames with the offer standing show that the event is not sent again on each frame.
    engine.runFrames(120);
    EXPECT_EQ(analytics->count("video_upgrade_offered"), 3) << "once per upgrade per scene";
    EXPECT_EQ(paramText(*analytics->last("video_upgrade_offered"), "upgrade_id"), "bonus");

    entry(0).button->press();
    EXPECT_EQ(ads->rewardShown, (std::vector<std::string>{"reward_upgrade"}));
    // The offer is withdrawn at the press, before the video is answered; the level rises only
    // after the answer Finished.
    EXPECT_FALSE(entry(0).badge->activeSelf());
    EXPECT_TRUE(entry(0).cost->object().activeSelf());
    ads->answer(Result::Finished);
    EXPECT_EQ(SavedKeys::UPGRADE_LEVEL[0].get(), 1);
    EXPECT_EQ(GoldSystem::instance->getGold(), 10) << "a free upgrade costs nothing";
    const Event* e = analytics->last("upgrade_speed");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(paramText(*e, "cost"), "0");
    EXPECT_EQ(paramText(*e, "level"), "0");
    EXPECT_EQ(paramText(*e, "type"), "free_rewarded_upgrade");
    // One more frame gives the offers a chance to run again, and the badge must not return.
    engine.frame();
    EXPECT_FALSE(entry(0).badge->activeSelf()) << "the offer was taken";
}

TEST_F(UpgradePanel, FreeOfferGrantsNothingForAnUnfinishedVideo) {
    SavedKeys::CAN_SHOW_UPGRADE.set(1);
    // This start makes it three, so the offer stands when the button is pressed.
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[1].set(2);
    ads->ready.insert("reward_upgrade");
    start(0);
    entry(1).button->press();
    for (Result r : {Result::Skipped}) ads->answer(r);
    EXPECT_EQ(SavedKeys::UPGRADE_LEVEL[1].get(), 0);
    EXPECT_EQ(analytics->count("upgrade_time"), 0);
    // The count went back to 0 when the offer was made, so a skipped video does not bring it back;
    // with no gold the button is disabled again.
    engine.frame();
    EXPECT_FALSE(entry(1).badge->activeSelf()) << "the counter is spent, the offer waits to build up again";
    EXPECT_FALSE(entry(1).button->interactable());
}

TEST_F(UpgradePanel, FreeOfferAlsoAtTheCapButNotWithoutAVideo) {
    SavedKeys::CAN_SHOW_UPGRADE.set(1);
    SavedKeys::UPGRADE_LEVEL[0].set(3); // at the cap of 3
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].set(2);
    start(0);
    EXPECT_FALSE(entry(0).badge->activeSelf()) << "no video to show";
    EXPECT_EQ(entry(0).cost->text(), "MAX");

    // Set again so that both starts begin from the same count and differ only in the video being
    // ready.
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].set(2);
    ads->ready.insert("reward_upgrade");
    start(0);
    EXPECT_TRUE(entry(0).badge->activeSelf());
    EXPECT_TRUE(entry(0).button->interactable());
}

// A new player's panel is still locked when the third poor start comes: the offer is made all
// the same (the stored count restarts), so it is there once the panel unlocks in that scene.
TEST_F(UpgradePanel, AnOfferMadeWhileThePanelIsLockedWaitsForIt) {
    // Only speed is close to its offer. The other two go from 0 to 1 at this start, which is why a
    // single offer is reported below.
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].set(2);
    ads->ready.insert("reward_upgrade");
    start(0);
    EXPECT_FALSE(panel->activeSelf()) << "never unlocked";
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].get(), 0);
    engine.runFrames(5);
    EXPECT_EQ(analytics->count("video_upgrade_offered"), 1);
    EXPECT_EQ(paramText(*analytics->last("video_upgrade_offered"), "upgrade_id"), "speed");

    // From 0 to 11 gold, just over the limit of 10, so the next refresh unlocks the panel.
    GoldSystem::instance->changeGold(11); // collected offline earnings unlock the panel
    system->UpdateInterface(false);
    engine.frame();
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_TRUE(entry(0).badge->activeSelf());
    entry(0).button->press();
    ads->answer(Result::Finished);
    EXPECT_EQ(SavedKeys::UPGRADE_LEVEL[0].get(), 1);
    EXPECT_EQ(analytics->count("video_upgrade_offered"), 1) << "reported once in the scene";
}

TEST_F(UpgradePanel, AffordableStartResetsTheStoredUnaffordableCount) {
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].set(1);
    // 60 covers speed at 50, time at 40 and earnings at exactly 60, so an equal price counts as
    // affordable. Time and earnings began at 0 and would read 1 if this start had been counted
    // against them.
    start(60);
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[0].get(), 0);
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[2].get(), 0) << "60 buys earnings too";
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[1].get(), 0);
}

TEST_F(UpgradePanel, NewPricesFromTheNextSceneStart) {
    start(500);
    // A changed copy replaces the asset, as a settings update during play would.
    auto fresh = std::make_shared<ProjectGameSettingsScriptable>(*settings->asset);
    fresh->gameSettings.upgradeSettings->speed->cost = listOf({7, 8});
    settings->asset = fresh;
    GameSettingsEvents::GameSettingsUpdated.raise();
    // A refresh within the scene must still show the prices taken at its start; only the next
    // start() picks up 7.
    system->UpdateInterface(false);
    EXPECT_EQ(entry(0).cost->text(), "50") << "the prices of this scene stay";
    start(500);
    EXPECT_EQ(entry(0).cost->text(), "7");
}


// In the real game level the panel's start-up runs before the player's, which refreshes it.
class UpgradePanelInTheGame : public World {
protected:
    UpgradePanelInTheGame() { engine.addSystem<sd::PhysicsWorld>(); }
};

TEST_F(UpgradePanelInTheGame, PlayerStartUpFindsTheShippedPrices) {
    // Between the shipped prices: enough for speed at 350 and time at 300, too little for earnings
    // at 400. One start therefore exercises both counters.
    SavedKeys::GoldAmount.set(360);
    load([](sd::Scene& s) { buildGameLevel(s, LevelOptions{}); }, 2);
    // Searching inactive objects too lets a hidden panel fail the visibility check below instead
    // of looking as if it did not exist.
    sd::SceneObject* panel = scene().findIncludingInactive("Upgrades");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    std::vector<std::string> costs;
    for (size_t i = 0; i < 3; ++i) costs.push_back(panel->child(i)->findDescendant("Cost")->getComponent<sd::UIText>()->text());
    EXPECT_EQ(costs, (std::vector<std::string>{"350", "300", "400"}));
    // The panel is refreshed again by the player's start-up, and that must not add a second start
    // to the count.
    EXPECT_EQ(SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[2].get(), 1) << "this start counted once";
    EXPECT_EQ(SavedKeys::STARTS_WITH_ENOUGH_GOLD[0].get(), 1);
}

} // namespace
