// When the rating prompt shows, and what its buttons do.
#include "engine/platform/platform.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "services/rating/rating_manager.hpp"
#include "support/services_test_doubles.hpp"

#include <gtest/gtest.h>

namespace {
// 86,400,000 milliseconds, the unit of the test clock.
constexpr int64_t kDay = 24LL * 3600 * 1000;
constexpr const char* kStore = "https://play.example/store/splashdown";

// Drives RatingManager with a clock and a popup list the test controls. Plays, time and button
// presses are set by hand, and prompts() counts how often the popup was shown over the whole test.
struct RatingTest : ServicesDataTest {
    std::shared_ptr<RecordingPopups> popups = std::make_shared<RecordingPopups>();
    nlohmann::json section = {{"minRecordedPlays", 3}, {"minDaysBetween", 3}, {"maxPrompts", 3}, {"storeUrl", kStore}};
    std::unique_ptr<RatingManager> rating;

    // Calling this again acts as a restart: the manager is new, while the store, the play count
    // and the popup record carry on.
    void start() {
        rating = std::make_unique<RatingManager>(section, store, stats, std::make_shared<ServicesPlatform>(), popups);
    }
    void recordPlays(int n) {
        for (int i = 0; i < n; ++i) stats->RecordANewPlay();
    }
    int prompts() const { return popups->timesShown(RatingManager::kPopupId); }
    void later() { popups->press(RatingManager::kPopupId, PopupChoice::Secondary); }
    // Accepts fractions, so a test can stop just short of a limit: 2.9 days is about 250,560,000
    // ms.
    void days(double d) { platform.clock.addOffsetMillis(int64_t(d * double(kDay))); }
};
} // namespace

TEST_F(RatingTest, ShowsOnlyAfterTheThirdRecordedPlay) {
    start();
    recordPlays(2);
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 0);
    recordPlays(1);
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 1);
}

TEST_F(RatingTest, AtMostOnceEveryThreeDaysEvenAcrossRestarts) {
    recordPlays(3);
    start();
    rating->tryShowRatingPopUp();
    later();
    rating->tryShowRatingPopUp();
    days(2.9);
    start(); // a restart keeps the time of the last prompt
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 1);
    // Brings the total to 3.1 days since the first prompt, just past the minimum of 3.
    days(0.2);
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 2);
}

TEST_F(RatingTest, NeverAgainOnceRatedAndRateOpensTheConfiguredStorePage) {
    recordPlays(3);
    start();
    rating->tryShowRatingPopUp();
    popups->press(RatingManager::kPopupId, PopupChoice::Primary);
    EXPECT_EQ(platform.urls.opened(), std::vector<std::string>{kStore});
    // Ten days and a restart per round satisfy the interval, and one prompt is below the limit of
    // three, so only the remembered rating can hold the prompt back.
    for (int i = 0; i < 5; ++i) {
        days(10);
        start();
        rating->tryShowRatingPopUp();
    }
    EXPECT_EQ(prompts(), 1);
}

TEST_F(RatingTest, NotNowOpensNothingAndThePromptStopsAfterItsLimit) {
    recordPlays(3);
    start();
    // Rounds lie four days apart, so the interval never blocks. Rounds one to three show the
    // prompt and four to six run into maxPrompts.
    for (int i = 0; i < 6; ++i) {
        rating->tryShowRatingPopUp();
        // Later rounds show nothing, so there is no button to press.
        if (popups->showing(RatingManager::kPopupId)) later();
        days(4);
    }
    EXPECT_EQ(prompts(), 3);
    EXPECT_TRUE(platform.urls.opened().empty());
}

TEST_F(RatingTest, NoPromptWhileOfflineOrWithoutAStoreAddress) {
    recordPlays(3);
    start();
    platform.reachability.setReachable(false);
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 0);
    // Back online, so the second zero can only be due to the address.
    platform.reachability.setReachable(true);
    // Not a web address, so it counts as having none. The start() below hands the changed section
    // to a new manager.
    section["storeUrl"] = "javascript:alert(1)";
    start();
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 0);
}

TEST_F(RatingTest, TheSceneAskingAgainWhileItIsUpDoesNotStackPrompts) {
    recordPlays(3);
    // Switches the waiting time off, leaving the prompt that is still open as the one reason to
    // refuse the second call.
    section["minDaysBetween"] = 0;
    start();
    rating->tryShowRatingPopUp();
    rating->tryShowRatingPopUp();
    EXPECT_EQ(prompts(), 1);
}
