// Offline earnings: the threshold and the stamp, the amounts, the double through a video, the
// no-connection path, and the mends for damaged stamps and repeated showings.
#include "progression_fixture.hpp"

#include "engine/physics/physics.hpp"
#include "gameplay/player.hpp"
#include "levels/game_level.hpp"
#include "progression/gold_system.hpp"
#include "progression/offline_earnings_screen.hpp"
#include "progression/upgrade_system.hpp"

using namespace progression_test;
using Result = AdsManager::VideoResult;

namespace {

// Checks the reward for time spent away from the game: the player compares a stored stamp with the
// clock and shows the popup, which works out an offer in its first frame and pays when a button is
// pressed. Stamps are text holding local milliseconds plus this offset, which moves the start from
// 1970 to year one. The tests move the clock by hand, so an absence has an exact length. Most of
// the cases use a small scene with a disabled player, and the last class loads the real level.
constexpr int64_t kYearOne = 62135596800000;
constexpr int64_t kMinute = 60 * 1000;

class OfflineEarnings : public World {
protected:
    void build(sd::Scene& s) override {
        sd::SceneObject* canvas = canvasIn(s);
        s.createObject("GoldSystem")->addComponent<GoldSystem>();
        s.createObject("UpgradeSystem")->addComponent<UpgradeSystem>();
        results = child(s, "GameEndedScreen", canvas);
        results->setActive(false);
        notice = child(s, "OfflineScreen", canvas);
        notice->setActive(false);
        popupObject = child(s, "OfflineEarnings", canvas);
        popup = popupObject->addComponent<OfflineEarningsScreen>();
        popup->collectAmmount = text(s, "Collect", popupObject);
        popup->doubleCollectAmmount = text(s, "Double", popupObject);
        collect = button(s, "CollectButton", popupObject);
        twice = button(s, "DoubleButton", popupObject);
        // Starts off, so a test that finds it interactable knows that the popup enabled it.
        twice->setInteractable(false);
        popup->collectButton = collect;
        popup->doubleButton = twice;
        // The popup looks at this screen when it pays: if the results are showing, it leaves the
        // upgrade panel alone.
        popup->gameEndedScreen = results;
        popup->offlineScreen = notice;
        popupObject->setActive(false);
        player = s.createObject("Player")->addComponent<Player>();
        // A disabled player does not run its own checks, so the absence is looked at only when
        // comeBack asks for it.
        player->setEnabled(false);
        player->offlineEarnings = popupObject;
    }

    int64_t nowStamp() const { return platform.clock.localMillis() + kYear1(); }
    static int64_t kYear1() { return kYearOne; }
    // Measured from the clock as it is now, so later moves of the clock add to the absence.
    void stampMinutesAgo(int64_t minutes) { SavedKeys::LAST_OPEN.set(std::to_string(nowStamp() - minutes * kMinute)); }

    // The return to the game: the check, then a frame for the popup to work its offer out.
    void comeBack() {
        player->checkLastOpenTime();
        engine.frame();
    }
    int32_t gold() const { return GoldSystem::instance->getGold(); }

    Player* player = nullptr;
    OfflineEarningsScreen* popup = nullptr;
    sd::SceneObject *popupObject = nullptr, *results = nullptr, *notice = nullptr;
    sd::Button *collect = nullptr, *twice = nullptr;
};

TEST_F(OfflineEarnings, FirstLaunchStoresTheStampAndShowsNothing) {
    start();
    comeBack();
    EXPECT_FALSE(popupObject->activeSelf());
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), std::to_string(platform.clock.localMillis() + kYearOne));
}

TEST_F(OfflineEarnings, StampIsLocalTimeFromYearOne) {
    // An offset of 3600 s adds 3,600,000 ms to the stamp. A stamp taken from UTC would be short by
    // exactly that amount.
    platform.clock.setUtcOffsetSeconds(3600);
    start();
    comeBack();
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), std::to_string(sd::TestClock::kDefaultUtcMillis + 3600 * 1000 + kYearOne));
}

TEST_F(OfflineEarnings, ThresholdIsExclusive) {
    start();
    // Exactly 15 minutes, the edge of the threshold. One more second gives 901 s, which is over it
    // but still 15 whole minutes, so the offer is 15 x 2 = 30.
    std::string stamp = std::to_string(nowStamp() - 900 * 1000);
    SavedKeys::LAST_OPEN.set(stamp);
    comeBack();
    EXPECT_FALSE(popupObject->activeSelf()) << "900 s is not more than 15 minutes";
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), stamp);

    platform.clock.addOffsetMillis(1000);
    comeBack();
    ASSERT_TRUE(popupObject->activeSelf());
    EXPECT_EQ(popup->secondsElapsed, 901);
    EXPECT_EQ(popup->earnedMoney, 30) << "15 whole minutes at 2 gold";
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), stamp) << "the stamp moves with the payment";
    collect->press();
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), std::to_string(nowStamp()));
}

TEST_F(OfflineEarnings, AShowingHiddenUnpaidStillMovesTheStamp) {
    start();
    stampMinutesAgo(45);
    comeBack();
    ASSERT_TRUE(popupObject->activeSelf());
    // Hides the popup without either button. The stamp moves anyway, so the same 45 minutes cannot
    // be offered again, and the gold stays at 0.
    popupObject->setActive(false);
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), std::to_string(nowStamp()));
    EXPECT_EQ(gold(), 0);
}

TEST_F(OfflineEarnings, AmountsForTheTimeAwayAndTheEarningsLevel) {
    struct Case {
        int64_t minutes;
        int32_t level;
        int32_t single;
        const char* why;
    };
    // At level 3 the bonus is 3 x 15 / 100 / 5 = 0.09 of 90, which is 8.1 and is cut to 8, making
    // 98. The double is twice this rounded figure, 196. Ten hours count as 120 minutes, so 240.
    for (Case c : {Case{45, 0, 90, "45 minutes at 2 gold"}, Case{45, 3, 98, "bonus 8: 3 x 15 / 100 / 5 of 90, truncated"},
                   Case{600, 0, 240, "10 hours are capped at 120 minutes"}}) {
        SavedKeys::UPGRADE_LEVEL[2].set(c.level);
        start();
        stampMinutesAgo(c.minutes);
        comeBack();
        ASSERT_TRUE(popupObject->activeSelf()) << c.why;
        EXPECT_EQ(popup->collectAmmount->text(), std::to_string(c.single)) << c.why;
        EXPECT_EQ(popup->doubleCollectAmmount->text(), std::to_string(2 * c.single)) << c.why;
    }
}

TEST_F(OfflineEarnings, AClockSetBackShowsNothingAndKeepsTheStamp) {
    start();
    // A stamp an hour ahead of the clock makes the time away negative, which is below the
    // threshold like any short absence.
    std::string stamp = std::to_string(nowStamp() + 60 * kMinute);
    SavedKeys::LAST_OPEN.set(stamp);
    comeBack();
    EXPECT_FALSE(popupObject->activeSelf());
    EXPECT_EQ(SavedKeys::LAST_OPEN.get(), stamp);
}

TEST_F(OfflineEarnings, ShortAbsencesAddUp) {
    start();
    stampMinutesAgo(10);
    comeBack();
    EXPECT_FALSE(popupObject->activeSelf());
    // The first check left the stamp alone, so the second sees 10 + 10 = 20 minutes and offers 40.
    // Had the stamp moved, many short breaks would never add up to an offer.
    platform.clock.addOffsetMillis(10 * kMinute);
    comeBack();
    ASSERT_TRUE(popupObject->activeSelf());
    EXPECT_EQ(popup->earnedMoney, 40) << "20 minutes";
}

TEST_F(OfflineEarnings, CollectCreditsRefreshesThePanelAndHides) {
    start();
    stampMinutesAgo(45);
    comeBack();
    collect->press();
    EXPECT_EQ(gold(), 90);
    EXPECT_FALSE(popupObject->activeSelf());
    EXPECT_EQ(SavedKeys::CAN_SHOW_UPGRADE.get(), 1) << "the refresh saw a balance above 10";
    // Calls the button again after the popup has gone. A second payment would make 180.
    collect->press();
    EXPECT_EQ(gold(), 90) << "a showing pays once";
}

TEST_F(OfflineEarnings, CollectWhileTheResultsAreShownLeavesThePanelAlone) {
    start();
    results->setActive(true);
    stampMinutesAgo(45);
    comeBack();
    collect->press();
    EXPECT_EQ(gold(), 90);
    EXPECT_EQ(SavedKeys::CAN_SHOW_UPGRADE.get(), 0) << "no refresh of the upgrade panel";
}

TEST_F(OfflineEarnings, DoubleThroughAFinishedVideo) {
    ads->ready.insert("double_while_away");
    start();
    stampMinutesAgo(45);
    comeBack();
    // Thirty frames with the popup open, to catch an offer that is reported in each frame instead
    // of once.
    engine.runFrames(30);
    EXPECT_TRUE(twice->interactable());
    ASSERT_EQ(analytics->count("double_offline_offered"), 1) << "once per showing, not every frame";
    EXPECT_EQ(paramText(*analytics->last("double_offline_offered"), "ammount"), "180");

    twice->press();
    EXPECT_EQ(ads->rewardShown, std::vector<std::string>{"double_while_away"});
    // A skipped video pays nothing and must not use up the offer. The second press then pays 2 x
    // 90 = 180 in total, with no single amount added to it.
    ads->answer(Result::Skipped);
    EXPECT_EQ(gold(), 0);
    EXPECT_TRUE(popupObject->activeSelf()) << "an unfinished video leaves the popup with both buttons";

    twice->press();
    ads->answer(Result::Finished);
    EXPECT_EQ(gold(), 180);
    EXPECT_FALSE(popupObject->activeSelf());
}

TEST_F(OfflineEarnings, DoubleWithoutAVideoCollectsTheSingleAmount) {
    start();
    stampMinutesAgo(45);
    comeBack();
    EXPECT_FALSE(twice->interactable()) << "no video and a connection: nothing to double with";
    // press still runs the handler of a button that is not interactable, so this reaches the
    // fallback: without a video to show, the single 90 is paid.
    twice->press();
    EXPECT_TRUE(ads->rewardShown.empty());
    EXPECT_EQ(gold(), 90);
}

TEST_F(OfflineEarnings, DoubleWithoutAConnectionShowsTheNotice) {
    start();
    stampMinutesAgo(45);
    // Cut before the popup opens, since that is when it decides on the double button. Without a
    // connection the button stays usable so that pressing it can show the notice.
    platform.reachability.setReachable(false);
    comeBack();
    EXPECT_TRUE(twice->interactable());
    sd::LogCapture log;
    twice->press();
    EXPECT_EQ(log.count("Error. Check internet connection!"), 1);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_TRUE(popupObject->activeSelf());
    EXPECT_EQ(gold(), 0);
}

TEST_F(OfflineEarnings, ASecondShowingInTheSceneOffersItsOwnAbsence) {
    ads->ready.insert("double_while_away");
    start();
    stampMinutesAgo(45);
    comeBack();
    collect->press();
    // Counted from the stamp that the payment has just moved, so the second offer covers 20
    // minutes and not 65. The balance ends at 90 + 40 = 130.
    platform.clock.addOffsetMillis(20 * kMinute);
    comeBack();
    ASSERT_TRUE(popupObject->activeSelf());
    EXPECT_EQ(popup->collectAmmount->text(), "40");
    EXPECT_EQ(analytics->count("double_offline_offered"), 2);
    collect->press();
    EXPECT_EQ(gold(), 130);
}

TEST_F(OfflineEarnings, DamagedStampsNeverOfferNegativeOrWrappedGold) {
    struct Case {
        std::string stamp;
        bool shown;
        const char* why;
    };
    // Text that is not a whole number counts as no stamp and is replaced by the current one. The
    // two numeric stamps lie so far back that the offer is the cap, 120 x 2 = 240, and for the
    // last one the plain subtraction would not fit in 64 bits.
    for (const Case& c : {Case{"abc", false, "not a number: no stamp, rewritten"},
                          Case{"12x", false, "trailing junk"},
                          Case{"1", true, "a stamp from year one: the cap"},
                          Case{"-9223372036854775808", true, "the difference overflows 64 bits"}}) {
        start();
        SavedKeys::LAST_OPEN.set(c.stamp);
        comeBack();
        EXPECT_EQ(popupObject->activeSelf(), c.shown) << c.why;
        // Where an offer is shown, the stamp moves with the payment, so it has to be collected
        // before the stamp is compared.
        if (c.shown) collect->press();
        EXPECT_EQ(SavedKeys::LAST_OPEN.get(), std::to_string(nowStamp())) << c.why;
        if (c.shown) {
            EXPECT_EQ(popup->earnedMoney, 240) << c.why;
        }
    }
}

TEST(OfflineOffer, SecondsAreClampedBeforeTheyAreNarrowed) {
    EXPECT_EQ(OfflineEarningsScreen::offerFor(int64_t(1) << 32, 2, 120, 0, 100), 240) << "2^32 s would wrap to 0";
    EXPECT_EQ(OfflineEarningsScreen::offerFor(-5000, 2, 120, 0, 100), 0);
    // 2759 s are 45 whole minutes, so the base is 90. With 100 as the last argument the bonus is 3
    // x 100 / 100 / 5 = 0.6 of 90, or 54, which makes 144.
    EXPECT_EQ(OfflineEarningsScreen::offerFor(45 * 60 + 59, 2, 120, 3, 100), 144) << "whole minutes only";
}

// The real game level: the first start of the process and every return from the background.
class OfflineEarningsInTheGame : public World {
protected:
    // Added before a level is loaded, since the real game level is built with the physics world
    // present.
    OfflineEarningsInTheGame() { engine.addSystem<sd::PhysicsWorld>(); }
    sd::SceneObject* popup() { return scene().findIncludingInactive("OfflineEarnings"); }
    void tapNamed(const char* name) {
        // Finds inactive objects too and presses the button directly, so a test should check that
        // the popup is showing before it uses this.
        sd::SceneObject* o = scene().findIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        o->getComponent<sd::Button>()->press();
    }
};

TEST_F(OfflineEarningsInTheGame, FirstStartAndReturnFromTheBackground) {
    // Written before the load, because here the level's own player does the check as it starts.
    SavedKeys::LAST_OPEN.set(std::to_string(platform.clock.localMillis() + kYearOne - 45 * kMinute));
    // A static flag keeps its value from one test to the next in the same process, so it is set
    // here to make this load count as the first start.
    Player::newSession = true;
    load([](sd::Scene& s) { buildGameLevel(s, LevelOptions{}); }, 2);
    ASSERT_TRUE(popup()->activeSelf());
    EXPECT_EQ(scene().findIncludingInactive("CollectAmmount")->getComponent<sd::UIText>()->text(), "90");
    tapNamed("CollectButton");
    EXPECT_EQ(GoldSystem::instance->getGold(), 90);
    EXPECT_FALSE(popup()->activeSelf());
    EXPECT_TRUE(scene().findIncludingInactive("Upgrades")->activeSelf()) << "the refreshed panel unlocked";

    engine.setAppPaused(true);
    engine.frame();
    // Collecting moved the stamp, so the return sees 16 minutes, just over the threshold, and
    // offers 16 x 2 = 32. The two frames after resuming leave room for the check and for the
    // popup's first frame.
    platform.clock.addOffsetMillis(16 * kMinute);
    engine.setAppPaused(false);
    engine.runFrames(2);
    ASSERT_TRUE(popup()->activeSelf());
    EXPECT_EQ(scene().findIncludingInactive("CollectAmmount")->getComponent<sd::UIText>()->text(), "32");
}

} // namespace
