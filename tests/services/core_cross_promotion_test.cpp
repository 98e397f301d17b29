// The ambient cross-promotion card: when it is placed, which game it shows, and its tap.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/cross_promotion/cross_promotion_manager.hpp"
#include "support/services_test_doubles.hpp"

#include <gtest/gtest.h>

namespace {
struct CrossPromotionTest : ::testing::Test {
    // Declared first and so destroyed last: the tests steer reachability and read opened addresses
    // through it while the engine and the manager are alive.
    sd::TestPlatform platform;
    sd::Engine engine;
    sd::Scene scene{engine, 1, "game"};
    TempDir dir;
    std::shared_ptr<ServicesStore> store = std::make_shared<ServicesStore>(dir.path);
    std::shared_ptr<PlayStats> stats = std::make_shared<PlayStats>(store);
    std::shared_ptr<RecordingCards> cards = std::make_shared<RecordingCards>();
    // The entry with the file address sits between two good ones, so the tests show that skipping
    // it leaves the order of the others intact.
    nlohmann::json section = {{"enabled", true},
                              {"minRecordedPlays", 1},
                              {"games",
                               {{{"title", "Reef Runner"}, {"url", "https://games.example/reef"}},
                                {{"title", "Broken"}, {"url", "file:///etc/passwd"}},
                                {{"title", "Sky Lantern"}, {"url", "https://games.example/sky"}}}}};
    std::unique_ptr<CrossPromotionManager> promo;

    // Can be called again in a test: the new manager gets the same store, stats and cards, which
    // stands for a restart and also picks up changes made to section.
    void start() {
        promo = std::make_unique<CrossPromotionManager>(section, store, stats, std::make_shared<ServicesPlatform>(), cards);
    }
    // Makes a new object on every call, so two calls never give the same container. The scene owns
    // it.
    sd::Transform& container() { return scene.createObject("ambient")->transform(); }
};
} // namespace

TEST_F(CrossPromotionTest, PlacedAfterTheFirstPlayOncePerContainerGamesInTurn) {
    start();
    EXPECT_EQ(promo->games().size(), 2u) << "the non-web address is skipped";
    // No play is recorded yet and the minimum is 1. This refusal must not use up a turn: the first
    // card below is still the first game.
    EXPECT_FALSE(promo->tryShowCrossPromotionAmbient(container()));
    stats->RecordANewPlay();
    sd::Transform& first = container();
    EXPECT_TRUE(promo->tryShowCrossPromotionAmbient(first));
    EXPECT_FALSE(promo->tryShowCrossPromotionAmbient(first)) << "one card per container";
    start(); // the turn is kept across restarts
    EXPECT_TRUE(promo->tryShowCrossPromotionAmbient(container()));
    // Two usable games, so the third card wraps round to the first.
    EXPECT_TRUE(promo->tryShowCrossPromotionAmbient(container()));
    ASSERT_EQ(cards->specs.size(), 3u);
    EXPECT_EQ(cards->specs[0].title, "Reef Runner");
    EXPECT_EQ(cards->specs[1].title, "Sky Lantern");
    EXPECT_EQ(cards->specs[2].title, "Reef Runner");
}

TEST_F(CrossPromotionTest, TappingTheCardOpensItsGamesAddress) {
    stats->RecordANewPlay();
    start();
    promo->tryShowCrossPromotionAmbient(container());
    // at() throws when no card was placed, which fails the test instead of calling through a
    // missing entry.
    cards->taps.at(0)();
    EXPECT_EQ(platform.urls.opened(), std::vector<std::string>{"https://games.example/reef"});
}

TEST_F(CrossPromotionTest, NothingWhenDisabledOfflineOrWithoutGames) {
    // With a play recorded, each refusal below has a single cause; every switch is put back before
    // the next is tried.
    stats->RecordANewPlay();
    section["enabled"] = false;
    start();
    EXPECT_FALSE(promo->tryShowCrossPromotionAmbient(container()));
    section["enabled"] = true;
    start();
    // Changed after start(), so the manager has to ask at the time of the call and not keep an
    // answer from its construction.
    platform.reachability.setReachable(false);
    EXPECT_FALSE(promo->tryShowCrossPromotionAmbient(container()));
    platform.reachability.setReachable(true);
    section["games"] = nlohmann::json::array();
    start();
    EXPECT_FALSE(promo->tryShowCrossPromotionAmbient(container()));
    EXPECT_TRUE(cards->specs.empty());
}
