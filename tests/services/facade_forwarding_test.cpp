// The facade's access objects: what they forward, and how they answer without a service.
#include "engine/core/log.hpp"
#include "services/varosh.hpp"
#include "settings/game_settings.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {
using VideoResult = AdsManager::VideoResult;

struct RecordingAds : AdService {
    std::vector<std::string> calls;
    RewardAdCallback stored;
    bool canShowRewardAd(const std::string& l) override { calls.push_back("canReward " + l); return true; }
    void showRewardAd(const std::string& l, RewardAdCallback done) override {
        calls.push_back("showReward " + l);
        stored = std::move(done);
    }
    bool canShowInterstitialAd(const std::string& l) override { calls.push_back("canInter " + l); return true; }
    void showInterstitialAd(const std::string& l, InterstitialCallback done) override {
        calls.push_back("showInter " + l + (done ? " cb" : " none"));
    }
    void setBannerAdsEnabled(bool on) override { calls.push_back(on ? "banner on" : "banner off"); }
};

struct RecordingAnalytics : AnalyticsService {
    std::vector<std::pair<std::string, std::vector<AnalyticsHandler::Param>>> events;
    bool fail = false;
    void sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) override {
        if (fail) throw std::runtime_error("disk full");
        events.emplace_back(name, params);
    }
};

struct CountingStats : UseStats {
    int plays = 0;
    void RecordANewPlay() override { ++plays; }
    int32_t playsRecorded() const override { return plays; }
};

struct RecordingCore : CoreService {
    CountingStats stats;
    bool answer = false;
    int checks = 0;
    bool checkForConnectionToPlay(std::function<void()>) override { ++checks; return answer; }
    UseStats& getUseStats() override { return stats; }
};

struct FixedSettings : SettingsService {
    GameSettings settings;
    GameSettings& getGameSettings() override { return settings; }
};

struct FixedTexts : LocalisationService {
    std::string getLocalisedString(const std::string& key) override { return "text of " + key; }
};

struct FixedServer : ServerService {
    std::string getPlayerID() override { return "player-1"; }
};

struct CountingRating : RatingService {
    int asked = 0;
    void tryShowRatingPopUp() override { ++asked; }
};

struct FacadeTest : ::testing::Test {
    void SetUp() override { Varosh::reset(); }
    void TearDown() override { Varosh::reset(); }
};
} // namespace

TEST_F(FacadeTest, AccessObjectsForwardEveryCallWithItsArgumentsUnchanged) {
    auto ads = std::make_shared<RecordingAds>();
    auto core = std::make_shared<RecordingCore>();
    auto settings = std::make_shared<FixedSettings>();
    auto texts = std::make_shared<FixedTexts>();
    auto server = std::make_shared<FixedServer>();
    auto rating = std::make_shared<CountingRating>();
    Varosh::Ads.install(ads);
    Varosh::Core.install(core);
    Varosh::GameSettings.install(settings);
    Varosh::Localisation.install(texts);
    Varosh::Server.install(server);
    Varosh::Rating.install(rating);

    EXPECT_TRUE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    std::vector<VideoResult> got;
    Varosh::Ads.ShowRewardAd("triple_game_over", [&](VideoResult r) { got.push_back(r); });
    EXPECT_TRUE(Varosh::Ads.CanShowInterstitialAd("interstitial_gameover"));
    Varosh::Ads.ShowInterstitialAd("interstitial_gameover");
    Varosh::Ads.SetBannerAdsEnabled(true);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"canReward double_game_over", "showReward triple_game_over",
                                                    "canInter interstitial_gameover", "showInter interstitial_gameover none",
                                                    "banner on"}));
    ads->stored(VideoResult::Skipped);
    EXPECT_EQ(got, std::vector<VideoResult>{VideoResult::Skipped});

    EXPECT_FALSE(Varosh::Core.CheckForConnectionToPlay());
    Varosh::Core.GetUseStats().RecordANewPlay();
    EXPECT_EQ(core->checks, 1);
    EXPECT_EQ(core->stats.plays, 1);
    EXPECT_EQ(&Varosh::GameSettings.GetGameSettings(), &settings->settings);
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("ResultsScreen.Best"), "text of ResultsScreen.Best");
    EXPECT_EQ(Varosh::Server.GetPlayerID(), "player-1");
    Varosh::Rating.TryShowRatingPopUp();
    EXPECT_EQ(rating->asked, 1);
}

TEST_F(FacadeTest, AnalyticsKeepsParameterOrderAndTypesInAllThreeForms) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    Varosh::Analytics.install(analytics);
    using P = AnalyticsHandler::Param;
    Varosh::Analytics.SendEvent("settings_pressed");
    Varosh::Analytics.SendEvent("sound_toggled", "status", "on");
    Varosh::Analytics.SendEvent("double_offline_offered", "ammount", int32_t(40));
    Varosh::Analytics.SendEvent("upgrade_speed", {P("cost", 25), P("level", 2), P("type", "speed")});

    ASSERT_EQ(analytics->events.size(), 4u);
    EXPECT_TRUE(analytics->events[0].second.empty());
    EXPECT_EQ(analytics->events[1].second, (std::vector<P>{P("status", std::string("on"))}));
    EXPECT_EQ(analytics->events[2].second, (std::vector<P>{P("ammount", int32_t(40))}));
    EXPECT_EQ(analytics->events[3].first, "upgrade_speed");
    EXPECT_EQ(analytics->events[3].second, (std::vector<P>{P("cost", 25), P("level", 2), P("type", "speed")}));
}

TEST_F(FacadeTest, AnalyticsFailureNeverReachesTheGame) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    analytics->fail = true;
    Varosh::Analytics.install(analytics);
    sd::LogCapture log;
    EXPECT_NO_THROW(Varosh::Analytics.SendEvent("publish_pressed"));
    EXPECT_EQ(log.count("disk full"), 1);
}

// Never installed, and installed but gone: both read as an absent service.
class AbsentServiceTest : public FacadeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AbsentServiceTest, QueriesAnswerFalseRequestsDoNothingAndNoCallbackIsEverCalled) {
    auto ads = std::make_shared<RecordingAds>();
    auto analytics = std::make_shared<RecordingAnalytics>();
    auto rating = std::make_shared<CountingRating>();
    if (GetParam()) {
        Varosh::Ads.install(ads);
        Varosh::Analytics.install(analytics);
        Varosh::Rating.install(rating);
        Varosh::Core.install(std::make_shared<RecordingCore>());
        Varosh::GameSettings.install(std::make_shared<FixedSettings>());
        Varosh::Localisation.install(std::make_shared<FixedTexts>());
        Varosh::Server.install(std::make_shared<FixedServer>());
    }
    // Services that went away leave the access objects holding expired references.
    std::weak_ptr<RecordingAds> adsGone = ads;
    ads.reset();
    analytics.reset();
    rating.reset();
    ASSERT_TRUE(adsGone.expired());

    int callbacks = 0;
    EXPECT_FALSE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_FALSE(Varosh::Ads.CanShowInterstitialAd("interstitial_gameover"));
    Varosh::Ads.ShowRewardAd("double_game_over", [&](VideoResult) { ++callbacks; });
    Varosh::Ads.ShowInterstitialAd("interstitial_gameover", [&] { ++callbacks; });
    Varosh::Ads.SetBannerAdsEnabled(true);
    Varosh::Analytics.SendEvent("settings_pressed");
    Varosh::Rating.TryShowRatingPopUp();
    EXPECT_EQ(callbacks, 0);
}

INSTANTIATE_TEST_SUITE_P(NeverInstalledOrExpired, AbsentServiceTest, ::testing::Bool());

TEST_F(FacadeTest, WithoutServicesTheOtherAccessObjectsGiveSafeAnswers) {
    {
        auto settings = std::make_shared<FixedSettings>();
        Varosh::GameSettings.install(settings);
        Varosh::Core.install(std::make_shared<RecordingCore>()); // expires at once
    }
    // Never absent: the same bare object every time.
    GameSettings& bare = Varosh::GameSettings.GetGameSettings();
    EXPECT_EQ(&bare, &Varosh::GameSettings.GetGameSettings());
    EXPECT_EQ(dynamic_cast<GameSettings*>(&bare), &bare);
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("GameplayText.Altitude"), "-KEY NOT FOUND-");
    EXPECT_EQ(Varosh::Server.GetPlayerID(), "");
    // No services: no policy needs a connection, and plays are not counted anywhere.
    EXPECT_TRUE(Varosh::Core.CheckForConnectionToPlay());
    Varosh::Core.GetUseStats().RecordANewPlay();
    EXPECT_EQ(Varosh::Core.GetUseStats().playsRecorded(), 0);
}

TEST_F(FacadeTest, ResetDetachesEveryService) {
    auto ads = std::make_shared<RecordingAds>();
    auto texts = std::make_shared<FixedTexts>();
    Varosh::Ads.install(ads);
    Varosh::Localisation.install(texts);
    GameSettingsEvents::GameSettingsUpdated.subscribe(this, [] {});
    Varosh::reset();
    EXPECT_FALSE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("Generic.GameName"), "-KEY NOT FOUND-");
    EXPECT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 0u);
}
