// Collecting the gold of a play: the x2 / x3 cycle, the offered events, rewarded-video outcomes,
// no connection, the interstitial, collecting once, the banner and the camera reset.
#include "end_of_play_fixture.hpp"

#include "engine/render/camera.hpp"

namespace endplay {
namespace {

using Result = AdsManager::VideoResult;

// Follows the gold of a play from the end screen into the stored wallet. Most tests end a play
// through endPlay, tap a collect button, let the fake ads answer if a video was asked for, and
// call settle before reading the balance, because the coin has to land first. The saved balance
// and the count of plays without a rewarded video live in the store, so they carry over from one
// endPlay to the next within a test. The last tests cover the coin flights, the banner and the
// camera.
class Rewards : public GameScene {
protected:
    // Loads a play, gives it `gold` and ends it by time.
    Player& endPlay(int32_t gold) {
        // Each call loads a new scene with a new Player, so a reference from an earlier play must
        // not be used after it. The gold has to be set before timesUp, which works out the offers
        // from it.
        loadGame();
        Player& p = player();
        p.goldCollected = gold;
        p.timesUp();
        return p;
    }
    // Runs frames until the coin has reached the wallet and the title has loaded.
    void settle() { frames(20); }
    bool x2Offered(Player& p) { return shown(&p.doubleRestartButton->object()); }
    bool x3Offered(Player& p) { return shown(&p.tripleRestartButton->object()); }
};

TEST_F(Rewards, PlainCollectionsLeadToTheTripleOfferAndBack) {
    ASSERT_EQ(settings->asset->gameSettings.playsForTripleCollect, 2);
    // With the limit at 2, stored counts of 0 and 1 offer x2 and a count of 2 offers x3. The x3
    // offer itself sets the count back to 0, and each plain collection adds one, so the third play
    // goes from 2 to 0 to 1 and the fourth offers x2 again.
    struct Step {
        bool triple;
        int32_t storedAfterOffer, storedAfterCollect;
    } steps[] = {{false, 0, 1}, {false, 1, 2}, {true, 0, 1}, {false, 1, 2}};
    int32_t wallet = 0;
    for (const auto& s : steps) {
        Player& p = endPlay(10);
        EXPECT_EQ(x3Offered(p), s.triple);
        EXPECT_EQ(x2Offered(p), !s.triple);
        EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), s.storedAfterOffer);
        tap(p.restartButton.get());
        settle();
        wallet += 10;
        EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), s.storedAfterCollect);
        EXPECT_EQ(SavedKeys::GoldAmount.get(), wallet);
        EXPECT_EQ(sceneIndex(), kTitleSceneIndex);
    }
}

TEST_F(Rewards, OfferedEventsCarryTheMultipliedAmount) {
    Player& p = endPlay(37);
    const auto* x2 = analytics->last("double_game_over_offered");
    ASSERT_NE(x2, nullptr);
    ASSERT_EQ(x2->params.size(), 1u);
    EXPECT_EQ(x2->params[0], AnalyticsHandler::Param("ammount", 74));
    EXPECT_TRUE(p.doubleRestartButton->interactable());

    // A count past the limit of 2 still brings the x3 offer, so it need not be hit exactly. The
    // amounts are 37 * 2 = 74 and 37 * 3 = 111.
    SavedKeys::PLAYS_WITHOT_REWARDED.set(5);
    endPlay(37);
    const auto* x3 = analytics->last("triple_game_over_offered");
    ASSERT_NE(x3, nullptr);
    EXPECT_EQ(x3->params[0], AnalyticsHandler::Param("ammount", 111));
    // Still the one from the first play: a play that offers x3 does not report x2 as well.
    EXPECT_EQ(analytics->count("double_game_over_offered"), 1);
}

TEST_F(Rewards, WithoutAVideoTheOfferIsShownClosedAndNotReported) {
    ads->rewardReady = false;
    Player& p = endPlay(20);
    EXPECT_TRUE(x2Offered(p));
    EXPECT_FALSE(p.doubleRestartButton->interactable());
    EXPECT_EQ(analytics->count("double_game_over_offered"), 0);
    // A tap on a closed button must not reach the ads at all.
    tap(p.doubleRestartButton.get());
    EXPECT_TRUE(ads->rewardShown.empty());

    SavedKeys::PLAYS_WITHOT_REWARDED.set(2);
    Player& q = endPlay(20);
    EXPECT_FALSE(q.tripleRestartButton->interactable());
    EXPECT_EQ(analytics->count("triple_game_over_offered"), 0);
    EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), 0) << "showing the x3 offer resets the count anyway";
}

TEST_F(Rewards, OnlyAFinishedVideoPaysAndTheOthersLeaveTheScreen) {
    SavedKeys::GoldAmount.set(100);
    // A count of 1 keeps the x2 offer on screen and is not zero, so the reset by a finished video
    // can be told from no change.
    SavedKeys::PLAYS_WITHOT_REWARDED.set(1);
    Player& p = endPlay(30);
    // The three outcomes run on the same end screen, which also shows that the button can be used
    // again after each of them.
    for (Result r : {Result::Skipped, Result::Failed, Result::FailedNoInternet}) {
        tap(p.doubleRestartButton.get());
        ASSERT_EQ(ads->rewardShown.back(), "double_game_over");
        ads->answer(r);
        settle();
        EXPECT_EQ(sceneIndex(), kGameSceneIndex) << int(r);
        EXPECT_TRUE(shown(p.gameEndedScreen));
        EXPECT_EQ(SavedKeys::GoldAmount.get(), 100);
        EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), 1);
    }
    sd::LogCapture log;
    tap(p.doubleRestartButton.get());
    ads->answer(Result::Finished);
    // Checked before settle: the count is reset as soon as the video's answer comes in, while the
    // gold arrives with the coin. The balance then is 100 + 2 * 30 = 160.
    EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), 0);
    settle();
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 160);
    EXPECT_EQ(log.count("double reward given"), 1);
    EXPECT_EQ(log.count("double reward total: 60"), 1);
    EXPECT_EQ(sceneIndex(), kTitleSceneIndex);
    EXPECT_EQ(GoldSystem::instance->getGold(), 160) << "the title's wallet reads the credited balance";
}

TEST_F(Rewards, TripleVideoPaysThreeTimes) {
    SavedKeys::PLAYS_WITHOT_REWARDED.set(2);
    Player& p = endPlay(25);
    sd::LogCapture log;
    tap(p.tripleRestartButton.get());
    ASSERT_EQ(ads->rewardShown, std::vector<std::string>{"triple_game_over"});
    ads->answer(Result::Finished);
    settle();
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 75);
    EXPECT_EQ(log.count("triple reward given"), 1);
    EXPECT_EQ(log.count("triple reward total: 75"), 1);
}

TEST_F(Rewards, NoConnectionOpensTheNoticeAndItsOkClosesIt) {
    platform.reachability.setReachable(false);
    // No video is ready either, which closes the offer when there is a connection. Being offline
    // is what keeps it open here, so that the tap can explain why.
    ads->rewardReady = false;
    Player& p = endPlay(40);
    EXPECT_TRUE(p.doubleRestartButton->interactable()) << "offline, the offer stays open";
    EXPECT_EQ(analytics->count("double_game_over_offered"), 1);
    // Ending the play may already have asked the ads something, and those calls must not count
    // against the tap.
    ads->calls.clear();
    tap(p.doubleRestartButton.get());
    EXPECT_TRUE(shown(p.offlineScreen));
    EXPECT_TRUE(ads->calls.empty()) << "nothing but the notice";
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 0);

    tap(object("OkButton"));
    EXPECT_FALSE(shown(p.offlineScreen));
    EXPECT_TRUE(shown(p.gameEndedScreen));
}

// The interstitial is never answered here, yet the gold arrives and is logged. The first call to
// the ads is the question whether an advert may be shown; when the answer is no, the collection
// goes on without one and the wallet reaches 12 + 8 = 20.
TEST_F(Rewards, PlainCollectionStartsBeforeTheInterstitialAndDoesNotWaitForIt) {
    Player& p = endPlay(12);
    ads->calls.clear();
    sd::LogCapture log;
    tap(p.restartButton.get());
    ASSERT_EQ(ads->interstitialShown, std::vector<std::string>{"interstitial_gameover"});
    EXPECT_EQ(log.count("normal reward given"), 1);
    EXPECT_EQ(ads->calls.front(), "canInterstitial interstitial_gameover");
    settle();
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 12);
    EXPECT_EQ(log.count("normal reward total: 12"), 1);

    ads->interstitialReady = false;
    Player& q = endPlay(8);
    tap(q.restartButton.get());
    settle();
    EXPECT_EQ(ads->interstitialShown.size(), 1u) << "no second advert";
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 20);
}

TEST_F(Rewards, GoldOfAPlayIsCreditedOnceHoweverOftenItIsCollected) {
    Player& p = endPlay(50);
    tap(p.doubleRestartButton.get()); // the video starts and plays on
    tap(p.restartButton.get());
    EXPECT_FALSE(p.restartButton->interactable());
    EXPECT_FALSE(p.doubleRestartButton->interactable());
    EXPECT_FALSE(p.tripleRestartButton->interactable());
    p.LoadInterstitial(); // a press from code still collects nothing more
    // The video finishes after the plain collection has taken the gold. Paying it too would bring
    // the wallet to 150, and counting it would reset the stored count to 0 instead of leaving it
    // at 1.
    ads->answer(Result::Finished);
    settle();
    EXPECT_EQ(SavedKeys::GoldAmount.get(), 50);
    EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), 1);
    EXPECT_EQ(ads->interstitialShown.size(), 1u);
    EXPECT_EQ(engine->sceneLoadCount(), 2) << "the game, then the title once";
}

TEST_F(Rewards, CoinFlightsEndWhereTheyShould) {
    loadGame();
    Player& p = player();
    p.goldCollected = 5;
    p.collectedGoldUI->setActive(true); // as while a play runs
    // The coin is added as a child of the gold display, so one child more means a coin in flight
    // and the old number means it has gone.
    size_t children = p.collectedGoldUI->childCount();
    p.timesUp();
    EXPECT_EQ(p.collectedGoldUI->childCount(), children + 1) << "a coin flies from the play's gold";
    frames(30);
    EXPECT_TRUE(shown(p.collectedGoldUI));
    frames(31);
    EXPECT_EQ(p.collectedGoldUI->childCount(), children);
    EXPECT_FALSE(shown(p.collectedGoldUI)) << "the play's gold display goes once its coin has flown";
    tap(p.restartButton.get());
    EXPECT_EQ(sceneIndex(), kGameSceneIndex) << "the title waits for the coin to reach the wallet";
    settle();
    EXPECT_EQ(sceneIndex(), kTitleSceneIndex);
}

TEST_F(Rewards, BannerComesEightSecondsAfterTheStart) {
    loadGame();
    Player& p = player();
    // With the frame run by loadGame this makes 478, just short of the 480 frames in eight
    // seconds; the next four go past it.
    frames(60 * 8 - 3);
    EXPECT_EQ(ads->bannerEnabled, 0);
    EXPECT_FALSE(shown(p.bannerBG));
    frames(4);
    EXPECT_EQ(ads->bannerEnabled, 1);
    EXPECT_TRUE(shown(p.bannerBG));
}

TEST_F(Rewards, ReturnCameraZoomsBackOut) {
    loadGame();
    Player& p = player();
    p.cam->setOrthographicSize(6);
    p.ReturnCamera();
    frames(9);
    float half = p.cam->orthographicSize();
    EXPECT_GT(half, 6.0f);
    // 7.25 is halfway from 6 to 8.5. Being below it after 9 frames, with the full size reached by
    // frame 19, shows the slow beginning.
    EXPECT_LT(half, 7.25f) << "in-sine: slow at first";
    frames(10);
    EXPECT_FLOAT_EQ(p.cam->orthographicSize(), 8.5f);
}

} // namespace
} // namespace endplay
