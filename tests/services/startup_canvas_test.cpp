// The services' screens as the started services draw them: on the scene's tagged canvas, else
// on an overlay of their own; tapped through the pointer like a player would.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui.hpp"
#include "services/core/play_stats.hpp"
#include "services/services_startup.hpp"
#include "services/varosh.hpp"
#include "support/services_test_doubles.hpp"
#include "settings/server_object_factory.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using VideoResult = AdsManager::VideoResult;

// Runs the real services on a headless test platform against a bare scene. A test calls start(),
// asks for something through the facade, advances frames, and then looks up the screens by object
// name or taps them.
struct CanvasTest : ::testing::Test {
    sd::TestPlatform platform;
    TempDir dir;
    sd::Engine engine;
    ServiceContext ctx;
    std::shared_ptr<ServicesRuntime> rt;
    std::vector<VideoResult> results;
    // Read when a scene is built, not when it is registered, so a test must change it before
    // start().
    bool withCanvas = true;

    CanvasTest() {
        std::ifstream in(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/config/services.json");
        // Starts from the shipped configuration, so most values the tests meet are the real ones.
        // The lines below override just what has to be fixed or short.
        ctx.config = nlohmann::json::parse(in);
        ctx.config["settings"] = nlohmann::json::object();
        ctx.config["ads"]["rewardedSeconds"] = 3;
        ctx.config["rating"]["storeUrl"] = "https://store.example/splashdown";
        ctx.engine = &engine;
        ctx.dataDir = dir.path;
        ctx.assetsDir = std::string(SPLASHDOWN_SOURCE_DIR) + "/assets";
        ctx.options.headless = false; // videos play their full length
        ctx.options.lang = "en";
        auto build = [this](sd::Scene& s) {
            s.createObject("container");
            if (!withCanvas) return;
            sd::SceneObject* c = s.createObject("Canvas");
            c->setTag("Canvas");
            c->addComponent<sd::Canvas>();
        };
        // Both scenes are built alike, so a test can load scene 1 and find a new canvas of the
        // same name there.
        engine.registerScene(0, "title", build);
        engine.registerScene(1, "game", build);
    }
    void start() {
        // The scene is loaded before the services start, so the tagged canvas already exists when
        // they look for one.
        engine.loadSceneImmediately(0);
        rt = startServices(ctx);
        engine.frame();
    }
    void TearDown() override {
        // The services go first, while the engine they were given by pointer still exists; the
        // facade and the factory are then emptied for the next test.
        rt.reset();
        Varosh::reset();
        ServerObjectFactory::clear();
    }
    // Also finds hidden objects, unlike engine.find(), which tap() uses so that only something
    // active can be tapped.
    sd::SceneObject* find(const char* name) { return engine.findIncludingInactive(name); }
    void tap(const char* name) {
        sd::SceneObject* o = engine.find(name);
        // A failed ASSERT leaves this helper but not the test that called it, so later checks
        // there still run and may fail as well.
        ASSERT_NE(o, nullptr) << name;
        auto rect = sd::uiScreenRect(*o);
        ASSERT_TRUE(rect) << name;
        // Press and release both happen before the frame, so one frame sees a complete tap at the
        // middle of the element.
        engine.input().pointerDown(rect->centre());
        engine.input().pointerUp(rect->centre());
        engine.frame();
    }
    std::string textOf(const char* name) {
        sd::SceneObject* o = find(name);
        auto* t = o ? o->getComponent<sd::UIText>() : nullptr;
        return t ? t->text() : "<none>";
    }
    // Counts 60 frames to the second and rounds to the nearest frame: 1.05 s gives 63 frames and
    // 0.3 s gives 18.
    void seconds(double s) { engine.runFrames(int(s * 60 + 0.5)); }
    // Closed, a screen is gone at once for the game and the pointer; its object goes once its
    // picture has left.
    void expectClosed(const char* name) {
        sd::SceneObject* o = find(name);
        EXPECT_TRUE(!o || !o->activeInHierarchy()) << name << " is still up";
        EXPECT_EQ(engine.find(name), nullptr);
        // Leaves 18 frames for the picture to go, after which the object must no longer be found
        // even among the hidden ones.
        seconds(0.3);
        EXPECT_EQ(find(name), nullptr) << name << " stays behind";
    }
    RewardAdCallback record() {
        return [this](VideoResult r) { results.push_back(r); };
    }
};
} // namespace

TEST_F(CanvasTest, ARewardedVideoCoversTheTaggedCanvasCountsDownAndFinishes) {
    start();
    Varosh::Ads.ShowRewardAd("double_game_over", record());
    sd::SceneObject* ad = find("VaroshAd");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->parent()->name(), "Canvas");
    EXPECT_EQ(textOf("Countdown"), "3");
    EXPECT_TRUE(sd::UIRaycast::isPointerOverUI(engine, {540, 300})) << "the game beneath takes no taps";
    // 63 frames, just past the first full second, so the countdown has gone from 3 to 2.
    seconds(1.05);
    EXPECT_EQ(textOf("Countdown"), "2");
    // 120 frames more make 183, or 3.05 s, just over the configured 3 s.
    seconds(2.0);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
    expectClosed("VaroshAd");
}

TEST_F(CanvasTest, TappingTheCloseButtonSkipsTheVideo) {
    start();
    Varosh::Ads.ShowRewardAd("reward_upgrade", record());
    engine.frame();
    tap("VaroshAdClose");
    engine.frame();
    // Exactly one result: closing early must not be followed by a Finished as well.
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Skipped});
    expectClosed("VaroshAd");
}

TEST_F(CanvasTest, WithoutATaggedCanvasTheServicesDrawOnTheirOwnOverlay) {
    withCanvas = false;
    start();
    Varosh::Ads.ShowRewardAd("double_game_over", record());
    sd::SceneObject* ad = find("VaroshAd");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->parent()->name(), "VaroshOverlay");
    // The persistent scene is not replaced by a load, which is why the video started here can
    // still finish in scene 1.
    EXPECT_EQ(&ad->scene(), &engine.persistentScene());
    engine.loadScene(1);
    // 186 frames, again just over the length of the video.
    seconds(3.1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished}) << "the overlay outlives the load";
}

TEST_F(CanvasTest, TheBannerIsABarAtTheBottomThatFollowsTheCanvasAcrossLoads) {
    start();
    Varosh::Ads.SetBannerAdsEnabled(true);
    engine.frame();
    sd::SceneObject* banner = find("VaroshBanner");
    ASSERT_NE(banner, nullptr);
    auto rect = sd::uiScreenRect(*banner);
    ASSERT_TRUE(rect);
    // The lower edge sits at y = 0 and the bar spans the full width of 1080.
    EXPECT_EQ(rect->y, 0.0f);
    EXPECT_EQ(rect->w, 1080.0f);
    engine.loadScene(1);
    engine.frame();
    engine.frame();
    // Looked up again because the earlier pointer belongs to the canvas of the scene just left.
    banner = find("VaroshBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(&banner->scene(), engine.scene());
    Varosh::Ads.SetBannerAdsEnabled(false);
    engine.frame();
    engine.frame();
    banner = find("VaroshBanner");
    // Either form of hiding passes here: the object may be gone or merely inactive.
    EXPECT_TRUE(!banner || !banner->activeInHierarchy()) << "hidden";
    // Shown again: the same bar, drawn above what the canvas took on meanwhile.
    engine.scene()->createObject("Later", banner ? banner->parent() : nullptr);
    Varosh::Ads.SetBannerAdsEnabled(true);
    engine.frame();
    ASSERT_EQ(find("VaroshBanner"), banner);
    EXPECT_TRUE(banner->activeInHierarchy());
    // Children are drawn in order, so being last puts the bar above the object added while it was
    // hidden.
    EXPECT_EQ(banner->parent()->children().back(), banner);
}

TEST_F(CanvasTest, AfterASceneLoadTheBannerWaitsHiddenOnTheNewCanvas) {
    start();
    engine.loadScene(1);
    engine.frame();
    sd::SceneObject* banner = find("VaroshBanner");
    ASSERT_NE(banner, nullptr) << "made while the scene loaded";
    EXPECT_EQ(&banner->scene(), engine.scene());
    EXPECT_FALSE(banner->activeInHierarchy());
    Varosh::Ads.SetBannerAdsEnabled(true);
    engine.frame();
    // The same pointer as before, so switching the banner on reuses the waiting object.
    EXPECT_EQ(find("VaroshBanner"), banner) << "shown, not made again";
    EXPECT_TRUE(banner->activeInHierarchy());
}

TEST_F(CanvasTest, TheConnectionNoticeIsOnePopupWhileRefusedAndItsButtonClosesIt) {
    start();
    rt->stats->RecordANewPlay();
    rt->stats->RecordANewPlay();
    platform.reachability.setReachable(false);
    // Thirty refusals, one per frame, as from a player who keeps trying. They must not pile up
    // thirty popups.
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(Varosh::Core.CheckForConnectionToPlay());
        engine.frame();
    }
    ASSERT_NE(find("VaroshPopup_no_connection"), nullptr);
    int popups = 0;
    // A look-up by name gives back one object and could not reveal a second popup, so the canvas's
    // children are counted. Those already destroyed are skipped.
    for (sd::SceneObject* child : find("Canvas")->children())
        if (child->alive() && child->name() == "VaroshPopup_no_connection") ++popups;
    EXPECT_EQ(popups, 1);
    // The English text, which holds because the context sets the language to "en".
    EXPECT_EQ(textOf("Title"), "No connection");
    tap("no_connection_primary");
    engine.frame();
    expectClosed("VaroshPopup_no_connection");
}

TEST_F(CanvasTest, TheRatingPromptsRateButtonOpensTheStorePage) {
    start();
    // The play and interval limits come from the shipped configuration here, so three plays must
    // stay enough for the prompt.
    for (int i = 0; i < 3; ++i) rt->stats->RecordANewPlay();
    Varosh::Rating.TryShowRatingPopUp();
    engine.frame();
    tap("rating_primary");
    EXPECT_EQ(platform.urls.opened(), std::vector<std::string>{"https://store.example/splashdown"});
    engine.frame();
    expectClosed("VaroshPopup_rating");
}

TEST_F(CanvasTest, TheCrossPromotionCardSitsInItsContainerAndATapOpensTheGame) {
    start();
    rt->stats->RecordANewPlay();
    // The container is a UI element on the canvas, as the game's would be.
    sd::SceneObject* holder = engine.scene()->createObject("ambient", find("Canvas"));
    holder->transform().setLocalPosition({200, 1500, 0});
    EXPECT_TRUE(Varosh::CrossPromotion.TryShowCrossPromotionAmbient(holder->transform()));
    // The container already holds a card, so a second request is turned down.
    EXPECT_FALSE(Varosh::CrossPromotion.TryShowCrossPromotionAmbient(holder->transform()));
    sd::SceneObject* card = holder->findChild("CrossPromotionCard");
    ASSERT_NE(card, nullptr);
    engine.frame();
    tap("CrossPromotionCard");
    ASSERT_EQ(platform.urls.opened().size(), 1u);
    // Read from the configuration, so a changed address does not break the test. It does count on
    // the first game in the list being the one offered.
    EXPECT_EQ(platform.urls.opened()[0], ctx.config["crossPromotion"]["games"][0]["url"].get<std::string>());
}
