// The connection gate: when a connection is required, and the one notice shown while refused.
#include "engine/platform/platform.hpp"
#include "services/core/core_manager.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/core/services_store.hpp"
#include "support/services_test_doubles.hpp"

#include <gtest/gtest.h>

namespace {
struct ConnectionTest : ServicesDataTest {
    std::shared_ptr<RecordingPopups> popups = std::make_shared<RecordingPopups>();
    nlohmann::json section = {{"connectionRequiredFromPlay", 3}};
    // Built by start() and not in SetUp(), so a test can change section or record plays first.
    std::unique_ptr<CoreManager> core;

    void start(bool offlineOption = false) {
        core = std::make_unique<CoreManager>(section, stats, std::make_shared<ServicesPlatform>(offlineOption), popups);
    }
    // Goes to the stats that the manager shares, so plays recorded after start() count as well.
    void recordPlays(int n) {
        for (int i = 0; i < n; ++i) stats->RecordANewPlay();
    }
    // Counts how often the notice was put up, not whether it is up now; showing() tells that.
    int notices() const { return popups->timesShown(CoreManager::kNoticeId); }
};
} // namespace

// The play about to begin is the recorded count plus one. With the rule at 3, counts of 0 and 1
// pass as plays one and two, and a count of 2 is refused as the third.
TEST_F(ConnectionTest, TheFirstTwoPlaysNeedNoConnectionTheThirdDoes) {
    start();
    platform.reachability.setReachable(false);
    EXPECT_TRUE(core->checkForConnectionToPlay(nullptr));
    recordPlays(1);
    EXPECT_TRUE(core->checkForConnectionToPlay(nullptr));
    EXPECT_EQ(notices(), 0);
    recordPlays(1);
    EXPECT_FALSE(core->checkForConnectionToPlay(nullptr));
    EXPECT_EQ(notices(), 1);
    platform.reachability.setReachable(true);
    EXPECT_TRUE(core->checkForConnectionToPlay(nullptr));
}

TEST_F(ConnectionTest, TheOfflineOptionCountsAsNoConnection) {
    recordPlays(5);
    // Reachability is left alone here, so the refusal comes from the option alone.
    start(true);
    EXPECT_FALSE(core->checkForConnectionToPlay(nullptr));
}

TEST_F(ConnectionTest, RuleOffMeansNeverRequired) {
    // Zero has to be a special case: taken as a threshold it would require a connection from the
    // very first play.
    section["connectionRequiredFromPlay"] = 0;
    recordPlays(50);
    start();
    platform.reachability.setReachable(false);
    EXPECT_TRUE(core->checkForConnectionToPlay(nullptr));
    EXPECT_EQ(notices(), 0);
}

TEST_F(ConnectionTest, AskedEveryFrameWhileRefusedTheNoticeIsShownOnceAndStaysUp) {
    recordPlays(2);
    start();
    platform.reachability.setReachable(false);
    for (int frame = 0; frame < 300; ++frame) {
        ASSERT_FALSE(core->checkForConnectionToPlay(nullptr));
        // Ticks run between the checks as in a real frame loop, so neither of the two may put up a
        // second notice.
        core->tick();
    }
    EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(popups->showing(CoreManager::kNoticeId));
    EXPECT_EQ(popups->open.at(CoreManager::kNoticeId).spec.title, "No connection");
}

TEST_F(ConnectionTest, TheNoticeClosesByItselfWhenTheConnectionReturnsAndEachCallbackRunsOnce) {
    recordPlays(2);
    start();
    platform.reachability.setReachable(false);
    int first = 0, second = 0;
    core->checkForConnectionToPlay([&] { ++first; });
    // Refused while the notice is already up: the second callback has to join the first, not
    // replace it.
    core->checkForConnectionToPlay([&] { ++second; });
    core->tick();
    EXPECT_EQ(first + second, 0);
    platform.reachability.setReachable(true);
    // The return of the connection is noticed by tick(); setReachable() alone closes nothing.
    core->tick();
    EXPECT_FALSE(popups->showing(CoreManager::kNoticeId));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Another tick and a passing check must not run the callbacks again.
    core->tick();
    EXPECT_TRUE(core->checkForConnectionToPlay(nullptr));
    EXPECT_EQ(first, 1);
}

TEST_F(ConnectionTest, ClosedByThePlayerItComesBackOnlyAtTheNextRefusedCheck) {
    recordPlays(2);
    start();
    platform.reachability.setReachable(false);
    int closed = 0;
    core->checkForConnectionToPlay([&] { ++closed; });
    // The player's press closes the notice and runs the callback although there is still no
    // connection.
    popups->press(CoreManager::kNoticeId, PopupChoice::Primary);
    EXPECT_EQ(closed, 1);
    core->tick();
    EXPECT_EQ(notices(), 1) << "ticks alone never reopen it";
    EXPECT_FALSE(core->checkForConnectionToPlay(nullptr));
    EXPECT_FALSE(core->checkForConnectionToPlay(nullptr));
    // Two refused checks add only one showing, since the second finds the notice already up.
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(closed, 1);
}

TEST_F(ConnectionTest, ANoticeLostWithItsCanvasIsShownAgainAndItsCallbackStillRunsOnce) {
    recordPlays(2);
    start();
    platform.reachability.setReachable(false);
    int closed = 0;
    core->checkForConnectionToPlay([&] { ++closed; });
    // Takes the notice away without a press. The callback is looked at only after the next check,
    // so the test does not fix which of the two steps runs it, only that it runs once.
    popups->hide(CoreManager::kNoticeId); // a scene load took the canvas
    EXPECT_FALSE(core->checkForConnectionToPlay(nullptr));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(notices(), 2);
}
