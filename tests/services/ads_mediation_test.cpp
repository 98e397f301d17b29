// The ad service over the simulated mediation: modes, outcomes, callbacks, the banner and the
// interstitial rule.
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "services/ads/mediation_ad_service.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/service_context.hpp"
#include "support/services_test_doubles.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using VideoResult = AdsManager::VideoResult;
// Seconds handed to each tick: the tests run at a fixed 60 frames a second and do not depend on
// real time.
constexpr double kFrame = 1.0 / 60.0;

// Reads the configuration from the source tree, so tests start from the values in that file and
// override just what they need. A missing or malformed file makes parse throw, which fails the
// test.
nlohmann::json shippedConfig() {
    std::ifstream in(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/config/services.json");
    return nlohmann::json::parse(in);
}

// Common ground of the ad tests. A test edits the ads section, calls start(), moves time with
// frames() or seconds(), and reads the outcomes from results and from the recording screen.
struct AdsTest : ServicesDataTest {
    // Kept outside the service, so it outlives a second start() and its counters go on from the
    // earlier service.
    std::shared_ptr<RecordingAdScreen> screen = std::make_shared<RecordingAdScreen>();
    ServiceContext ctx;
    std::unique_ptr<MediationAdService> ads;
    std::vector<VideoResult> results;

    AdsTest() { ctx.config = shippedConfig(); }
    nlohmann::json& section() { return ctx.config["ads"]; }

    // Builds the service from the present ctx, so section edits come first. A second call replaces
    // the service but keeps the same screen, play statistics and results.
    MediationAdService& start(const std::string& mode, bool headless = true) {
        ctx.options.adsMode = mode;
        ctx.options.headless = headless;
        ads = std::make_unique<MediationAdService>(ctx, stats, std::make_shared<ServicesPlatform>(), screen);
        return *ads;
    }
    // Needs start() first, as ads is null until then.
    void frames(int n) {
        for (int i = 0; i < n; ++i) ads->tick(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 2.9 s is 174 frames and 0.2 s is 12.
    void seconds(double s) { frames(int(s * 60.0 + 0.5)); }
    // The callback holds a pointer to the fixture and appends, so results shows both how often and
    // in which order outcomes arrived.
    RewardAdCallback record() {
        return [this](VideoResult r) { results.push_back(r); };
    }
    void recordPlays(int n) {
        for (int i = 0; i < n; ++i) stats->RecordANewPlay();
    }
};
} // namespace

// One ads mode with what it should do: whether a video is on offer, and the outcome a request ends
// with. In mode "none" nothing is offered, yet the callback still has to get Failed.
struct ModeCase {
    const char* mode;
    bool available;
    VideoResult outcome;
};

class AdsModeTest : public AdsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AdsModeTest, HeadlessModesGiveTheirOutcomeExactlyOnceOnTheNextTick) {
    const ModeCase& c = GetParam();
    start(c.mode);
    EXPECT_EQ(ads->canShowRewardAd("double_game_over"), c.available);
    ads->showRewardAd("double_game_over", record());
    EXPECT_TRUE(results.empty()) << "never called from inside ShowRewardAd";
    frames(1);
    EXPECT_EQ(results, std::vector<VideoResult>{c.outcome});
    // Two more seconds of ticks would bring out a second call of the same callback.
    frames(120);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(ads->canShowRewardAd("double_game_over"), c.available) << "the next one is there again";
}

INSTANTIATE_TEST_SUITE_P(Modes, AdsModeTest,
                         ::testing::Values(ModeCase{"fill", true, VideoResult::Finished},
                                           ModeCase{"none", false, VideoResult::Failed},
                                           ModeCase{"skip", true, VideoResult::Skipped},
                                           ModeCase{"fail", true, VideoResult::Failed}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(AdsTest, TheMediationStartsOnceWithTheNetworkListAndTheConfiguredAdUnit) {
    start("fill");
    EXPECT_TRUE(ads->mediation().started());
    ASSERT_EQ(ads->mediation().networks().size(), 17u);
    // Index 16 is the last of the 17 entries, so this also pins the end of the list.
    EXPECT_EQ(ads->mediation().networks()[16].network, "Mintegral");
    EXPECT_EQ(ads->mediation().adUnitId(), section()["adUnitId"].get<std::string>());
}

TEST_F(AdsTest, UnknownModeFallsBackToFillWithALine) {
    // Captured before start(), because the fallback and its log line come from building the
    // service.
    sd::LogCapture log;
    start("sometimes");
    EXPECT_EQ(ads->mode(), AdsMode::Fill);
    EXPECT_EQ(log.count("unknown ads mode"), 1);
}

TEST_F(AdsTest, AWindowedVideoCountsDownOnScreenAndFinishesWhenWatchedToTheEnd) {
    section()["rewardedSeconds"] = 3;
    // With headless off the video stays on the screen for its configured length, which lets the
    // countdown be followed.
    start("fill", false);
    ads->showRewardAd("reward_upgrade", record());
    ASSERT_TRUE(screen->showingAd);
    EXPECT_EQ(screen->spec.format, AdFormat::Rewarded);
    EXPECT_FALSE(ads->canShowRewardAd("reward_upgrade")) << "one ad on screen at a time";
    seconds(2.9);
    EXPECT_TRUE(results.empty());
    ASSERT_GE(screen->countdown.size(), 2u);
    EXPECT_LT(screen->countdown.back(), screen->countdown.front());
    // After 174 of 180 frames 0.1 s is left. The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(screen->countdown.back(), 0.1f, 0.05f);
    // Twelve more frames bring the total to 3.1 s, just past the configured 3.
    seconds(0.2);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_FALSE(screen->showingAd);
}

TEST_F(AdsTest, ClosingAVideoEarlySkipsIt) {
    section()["rewardedSeconds"] = 3;
    start("fill", false);
    ads->showRewardAd("double_game_over", record());
    seconds(1);
    screen->pressClose();
    EXPECT_TRUE(results.empty()) << "the outcome arrives with the next tick";
    frames(1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Skipped});
    EXPECT_FALSE(screen->showingAd);
}

TEST_F(AdsTest, NoConnectionFailsWithFailedNoInternetAtTheStartOrWhilePlaying) {
    section()["rewardedSeconds"] = 3;
    start("fill", false);
    platform.reachability.setReachable(false);
    EXPECT_TRUE(ads->canShowRewardAd("double_game_over")) << "a loaded video stays loaded";
    ads->showRewardAd("double_game_over", record());
    EXPECT_FALSE(screen->showingAd);
    frames(1);
    platform.reachability.setReachable(true);
    // The second request starts with a connection and loses it after one of its three seconds, so
    // the two entries in results come from different paths.
    ads->showRewardAd("double_game_over", record());
    seconds(1);
    platform.reachability.setReachable(false);
    frames(1);
    EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::FailedNoInternet, VideoResult::FailedNoInternet}));
    EXPECT_FALSE(screen->showingAd);
}

TEST_F(AdsTest, ASecondVideoWhileOneIsOnScreenFailsAndTheFirstGoesOn) {
    section()["rewardedSeconds"] = 1;
    start("fill", false);
    ads->showRewardAd("double_game_over", record());
    ads->showRewardAd("triple_game_over", record());
    frames(1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed});
    // The first video has now had 67 frames, over its 60, so refusing the second request did not
    // stop its clock.
    seconds(1.1);
    EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Failed, VideoResult::Finished}));
    // The refused request never reached the screen.
    EXPECT_EQ(screen->adsShown, 1);
}

TEST_F(AdsTest, AThrowingCallbackIsLoggedAndTheServiceGoesOn) {
    start("fill");
    sd::LogCapture log;
    ads->showRewardAd("double_game_over", [](VideoResult) { throw std::runtime_error("reward screen gone"); });
    EXPECT_NO_THROW(frames(1));
    EXPECT_EQ(log.count("reward screen gone"), 1);
    // A normal request afterwards shows that the exception left no video marked as still pending.
    ads->showRewardAd("double_game_over", record());
    frames(1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
}

TEST_F(AdsTest, MediatedLoadsWaitTheirDelayAndNeedAConnection) {
    section()["loadSeconds"] = 2;
    // A rate of 1 makes each answered request fill, so only the connection and the delays decide
    // the result.
    section()["fillRate"] = 1;
    section()["retrySeconds"] = 5;
    platform.reachability.setReachable(false);
    start("mediate");
    seconds(3);
    EXPECT_FALSE(ads->canShowRewardAd("double_game_over")) << "no network, no fill";
    platform.reachability.setReachable(true);
    // The failed answer came at 2 s; the retry is asked at 7 s and answered 2 s later.
    seconds(5.9);
    EXPECT_FALSE(ads->canShowRewardAd("double_game_over"));
    seconds(0.2);
    EXPECT_TRUE(ads->canShowRewardAd("double_game_over"));
}

TEST_F(AdsTest, MediatedFillRateDecidesHowOftenARequestFills) {
    section()["loadSeconds"] = 0.5;
    section()["retrySeconds"] = 0.5;
    // With no playing time, a video is over by the next tick and the frames are spent on loading.
    section()["rewardedSeconds"] = 0;
    section()["fillRate"] = 0.5;
    start("mediate");
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
        frames(1);
        if (ads->canShowRewardAd("double_game_over")) {
            ads->showRewardAd("double_game_over", record());
            ++shown;
        }
    }
    // 400 frames at about 1.5 requests a second: roughly half of ~10 requests fill.
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 9);
    section()["fillRate"] = 0;
    // A new service is started on the changed rate. Ten seconds leave room for many requests at
    // half-second delays, and none may fill.
    start("mediate");
    seconds(10);
    EXPECT_FALSE(ads->canShowRewardAd("double_game_over"));
}

TEST_F(AdsTest, TheBannerShowsWhileEnabledExceptInModeNone) {
    start("fill");
    frames(1);
    EXPECT_FALSE(screen->banner);
    ads->setBannerAdsEnabled(true);
    frames(1);
    EXPECT_TRUE(screen->banner);
    ads->setBannerAdsEnabled(false);
    frames(1);
    EXPECT_FALSE(screen->banner);
    // The screen is the one used before, so the banner must stay off in this mode although it is
    // enabled again.
    start("none");
    ads->setBannerAdsEnabled(true);
    frames(1);
    EXPECT_FALSE(screen->banner);
}

TEST_F(AdsTest, InterstitialsWaitForTwoPlaysThenKeepTheirGaps) {
    // Replaces the whole interstitial section, so the times below do not depend on the shipped
    // gaps.
    section()["interstitial"] = {{"minRecordedPlays", 2}, {"minSecondsBetween", 60}, {"minSecondsAfterRewarded", 30}};
    start("fill");
    recordPlays(1);
    EXPECT_FALSE(ads->canShowInterstitialAd("interstitial_gameover"));
    recordPlays(1);
    EXPECT_TRUE(ads->canShowInterstitialAd("interstitial_gameover"));

    int closed = 0;
    ads->showInterstitialAd("interstitial_gameover", [&] { ++closed; });
    frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screen->adsShown, 1);
    seconds(59);
    EXPECT_FALSE(ads->canShowInterstitialAd("interstitial_gameover"));
    // 59 s and 1.1 s make 60.1 s since the interstitial, just over the 60 s gap.
    seconds(1.1);
    EXPECT_TRUE(ads->canShowInterstitialAd("interstitial_gameover"));

    ads->showRewardAd("double_game_over", record());
    frames(1);
    ASSERT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
    // More than 60 s have passed since the interstitial, so only the 30 s gap after a rewarded
    // video can hold it back: 29 s is too soon and 30.1 s is enough.
    seconds(29);
    EXPECT_FALSE(ads->canShowInterstitialAd("interstitial_gameover")) << "just watched a rewarded video";
    seconds(1.1);
    EXPECT_TRUE(ads->canShowInterstitialAd("interstitial_gameover"));
}

TEST_F(AdsTest, AnInterstitialThatMayNotShowStillAnswersItsCallbackOnce) {
    // No play has been recorded, so the interstitial rule refuses both requests below.
    start("fill");
    int closed = 0;
    ads->showInterstitialAd("interstitial_gameover", [&] { ++closed; });
    ads->showInterstitialAd("interstitial_gameover", nullptr); // the game passes none
    EXPECT_EQ(closed, 0);
    // Three ticks, not one, so that a repeated answer would be counted. The empty callback must be
    // skipped, since calling an empty std::function throws.
    frames(3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screen->adsShown, 0);
}

TEST_F(AdsTest, AWindowedInterstitialClosesOnlyOnceClosable) {
    section()["interstitialSeconds"] = 5;
    section()["interstitialClosableAfter"] = 2;
    // Recorded so that the rule on plays lets the interstitial through.
    recordPlays(2);
    start("fill", false);
    int closed = 0;
    ads->showInterstitialAd("interstitial_gameover", [&] { ++closed; });
    seconds(1);
    EXPECT_FALSE(screen->closable);
    screen->pressClose();
    frames(1);
    EXPECT_TRUE(screen->showingAd) << "too early to close";
    // About 2.1 s have now passed: beyond the 2 s after which it may close, but well short of its
    // 5 s length, so it is the press that ends it.
    seconds(1.1);
    EXPECT_TRUE(screen->closable);
    screen->pressClose();
    frames(1);
    EXPECT_FALSE(screen->showingAd);
    EXPECT_EQ(closed, 1);
}
