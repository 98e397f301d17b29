// The facade's access objects: what they forward, and how they answer without a service.
#include "engine/core/log.hpp"
#include "services/varosh.hpp"
#include "settings/game_settings.hpp"
#include "support/fake_services.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {
using VideoResult = AdsManager::VideoResult;

// Gives a fixed id that differs from the empty string the facade answers with when no server is
// installed.
struct FixedServer : ServerService {
    std::string getPlayerID() override { return "player-1"; }
};

struct CountingRating : RatingService {
    int asked = 0;
    void tryShowRatingPopUp() override { ++asked; }
};

// The access objects are shared by the whole process. Resetting before and after each test keeps
// services from earlier tests out and leaves none behind.
struct FacadeTest : ::testing::Test {
    void SetUp() override { Varosh::reset(); }
    void TearDown() override { Varosh::reset(); }
};
} // namespace

// The local shared pointers own the fakes and must live to the end of the test, because the access
// objects do not keep a service alive.
TEST_F(FacadeTest, AccessObjectsForwardEveryCallWithItsArgumentsUnchanged) {
    auto ads = std::make_shared<FakeAds>();
    auto core = std::make_shared<FakeCore>();
    // Without a service the facade answers true here, so a false answer below can only have come
    // from the fake.
    core->connected = false;
    auto settings = std::make_shared<FakeSettings>();
    auto texts = std::make_shared<FakeTexts>(std::map<std::string, std::string>{
        {"ResultsScreen.Best", "text of ResultsScreen.Best"}});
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
    // Nothing reaches got at this point. The callback waits in the fake until answer() is called
    // further down.
    Varosh::Ads.ShowRewardAd("triple_game_over", [&](VideoResult r) { got.push_back(r); });
    EXPECT_TRUE(Varosh::Ads.CanShowInterstitialAd("interstitial_gameover"));
    Varosh::Ads.ShowInterstitialAd("interstitial_gameover");
    Varosh::Ads.SetBannerAdsEnabled(true);
    // Compares the whole list, so a call that is missing, doubled or out of order fails as well.
    // Banner switches are counted separately and do not appear in it.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"canReward double_game_over", "showReward triple_game_over",
                                                    "canInterstitial interstitial_gameover",
                                                    "showInterstitial interstitial_gameover"}));
    ASSERT_EQ(ads->interstitialDone.size(), 1u);
    EXPECT_FALSE(ads->interstitialDone[0]) << "no callback given, none passed on";
    EXPECT_EQ(ads->bannerEnabled, 1);
    EXPECT_EQ(ads->bannerDisabled, 0);
    ads->answer(VideoResult::Skipped);
    EXPECT_EQ(got, std::vector<VideoResult>{VideoResult::Skipped});

    EXPECT_FALSE(Varosh::Core.CheckForConnectionToPlay());
    Varosh::Core.GetUseStats().RecordANewPlay();
    EXPECT_EQ(core->checks, 1);
    EXPECT_EQ(core->stats.plays, 1);
    // Compares addresses: the game must get the service's own settings object, not a copy of it.
    EXPECT_EQ(&Varosh::GameSettings.GetGameSettings(), &settings->asset->gameSettings);
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("ResultsScreen.Best"), "text of ResultsScreen.Best");
    EXPECT_EQ(Varosh::Server.GetPlayerID(), "player-1");
    Varosh::Rating.TryShowRatingPopUp();
    EXPECT_EQ(rating->asked, 1);
}

TEST_F(FacadeTest, AnalyticsKeepsParameterOrderAndTypesInAllThreeForms) {
    auto analytics = std::make_shared<FakeAnalytics>();
    Varosh::Analytics.install(analytics);
    using P = AnalyticsHandler::Param;
    Varosh::Analytics.SendEvent("settings_pressed");
    Varosh::Analytics.SendEvent("sound_toggled", "status", "on");
    // The odd spelling of the key is passed on as it stands, and the check below expects it letter
    // for letter.
    Varosh::Analytics.SendEvent("double_offline_offered", "ammount", int32_t(40));
    Varosh::Analytics.SendEvent("upgrade_speed", {P("cost", 25), P("level", 2), P("type", "speed")});

    ASSERT_EQ(analytics->events.size(), 4u);
    EXPECT_TRUE(analytics->events[0].params.empty());
    // The literal was sent as plain characters and must compare equal to a parameter built from
    // std::string, so it arrives as text.
    EXPECT_EQ(analytics->events[1].params, (std::vector<P>{P("status", std::string("on"))}));
    EXPECT_EQ(analytics->events[2].params, (std::vector<P>{P("ammount", int32_t(40))}));
    EXPECT_EQ(analytics->events[3].name, "upgrade_speed");
    // Vectors compare element by element, so this covers the order cost, level, type as well as
    // the mix of numbers and text.
    EXPECT_EQ(analytics->events[3].params, (std::vector<P>{P("cost", 25), P("level", 2), P("type", "speed")}));
}

TEST_F(FacadeTest, AnalyticsFailureNeverReachesTheGame) {
    auto analytics = std::make_shared<FakeAnalytics>();
    // Makes the fake fail on sending. The failure must neither reach the caller as an exception
    // nor vanish: it leaves one log line.
    analytics->fail = true;
    Varosh::Analytics.install(analytics);
    sd::LogCapture log;
    EXPECT_NO_THROW(Varosh::Analytics.SendEvent("publish_pressed"));
    EXPECT_EQ(log.count("disk full"), 1);
}

// Never installed, and installed but gone: both read as an absent service.
class AbsentServiceTest : public FacadeTest, public ::testing::WithParamInterface<bool> {};

// The parameter picks the kind of absence: false installs nothing, true installs services and then
// lets them expire. The expectations are the same for both.
TEST_P(AbsentServiceTest, QueriesAnswerFalseRequestsDoNothingAndNoCallbackIsEverCalled) {
    auto ads = std::make_shared<FakeAds>();
    auto analytics = std::make_shared<FakeAnalytics>();
    auto rating = std::make_shared<CountingRating>();
    if (GetParam()) {
        Varosh::Ads.install(ads);
        Varosh::Analytics.install(analytics);
        Varosh::Rating.install(rating);
        // The temporary pointer is the sole owner, so this service is gone again once the
        // statement ends. The same goes for the three below.
        Varosh::Core.install(std::make_shared<FakeCore>());
        Varosh::GameSettings.install(std::make_shared<FakeSettings>());
        Varosh::Localisation.install(std::make_shared<FakeTexts>());
        Varosh::Server.install(std::make_shared<FixedServer>());
    }
    // Services that went away leave the access objects holding expired references.
    std::weak_ptr<FakeAds> adsGone = ads;
    ads.reset();
    analytics.reset();
    rating.reset();
    // Proves that installing did not add an owner. If the facade kept the fake alive, the rest of
    // the test would be asking a live service.
    ASSERT_TRUE(adsGone.expired());

    int callbacks = 0;
    EXPECT_FALSE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_FALSE(Varosh::Ads.CanShowInterstitialAd("interstitial_gameover"));
    // The request is dropped, not answered with a failed result, so a caller cannot count on the
    // callback to carry on.
    Varosh::Ads.ShowRewardAd("double_game_over", [&](VideoResult) { ++callbacks; });
    Varosh::Ads.ShowInterstitialAd("interstitial_gameover", [&] { ++callbacks; });
    // These calls return nothing to compare. The point is that they come back normally with no
    // service behind them.
    Varosh::Ads.SetBannerAdsEnabled(true);
    Varosh::Analytics.SendEvent("settings_pressed");
    Varosh::Rating.TryShowRatingPopUp();
    EXPECT_EQ(callbacks, 0);
}

INSTANTIATE_TEST_SUITE_P(NeverInstalledOrExpired, AbsentServiceTest, ::testing::Bool());

TEST_F(FacadeTest, WithoutServicesTheOtherAccessObjectsGiveSafeAnswers) {
    {
        // Owned by this block alone, so it expires at the closing brace and the queries below find
        // nobody.
        auto settings = std::make_shared<FakeSettings>();
        Varosh::GameSettings.install(settings);
        Varosh::Core.install(std::make_shared<FakeCore>()); // expires at once
    }
    // Never absent: the same bare object every time.
    GameSettings& bare = Varosh::GameSettings.GetGameSettings();
    // Two calls must give the same address, so a reference kept by the caller and one fetched
    // later mean the same object.
    EXPECT_EQ(&bare, &Varosh::GameSettings.GetGameSettings());
    EXPECT_EQ(dynamic_cast<GameSettings*>(&bare), &bare);
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("GameplayText.Altitude"), "-KEY NOT FOUND-");
    EXPECT_EQ(Varosh::Server.GetPlayerID(), "");
    // No services: no policy needs a connection, and plays are not counted anywhere.
    EXPECT_TRUE(Varosh::Core.CheckForConnectionToPlay());
    Varosh::Core.GetUseStats().RecordANewPlay();
    // The play recorded above leaves no trace, so a stand-alone run cannot build up a count that
    // rules elsewhere would act on.
    EXPECT_EQ(Varosh::Core.GetUseStats().playsRecorded(), 0);
}

TEST_F(FacadeTest, ResetDetachesEveryService) {
    auto ads = std::make_shared<FakeAds>();
    auto texts = std::make_shared<FakeTexts>(std::map<std::string, std::string>{
        {"Generic.GameName", "text of Generic.GameName"}});
    Varosh::Ads.install(ads);
    Varosh::Localisation.install(texts);
    // Uses the test object's address as the owner. It is never unsubscribed by hand, so the zero
    // count below is the work of reset().
    GameSettingsEvents::GameSettingsUpdated.subscribe(this, [] {});
    Varosh::reset();
    // The fake is still alive here, held by ads. A false answer therefore comes from the detaching
    // and not from an expired service, and its empty call list confirms that it was not asked.
    EXPECT_FALSE(Varosh::Ads.CanShowRewardAd("double_game_over"));
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_EQ(Varosh::Localisation.GetLocalisedString("Generic.GameName"), "-KEY NOT FOUND-");
    EXPECT_EQ(GameSettingsEvents::GameSettingsUpdated.count(), 0u);
}
