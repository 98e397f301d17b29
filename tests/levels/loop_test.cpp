// The whole loop through the pointer: the title, its start button, a play, the end screen, the
// plain collect, the title again, twice; the analytics output checked event by event.
#include "support/play_harness.hpp"

#include "gameplay/player.hpp"
#include "levels/scenes.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The events as "kind:event", in the order they were written.
std::vector<std::string> trail(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    // A line without a kind or an event still gives an entry, with that part left empty, so an
    // index into the trail is also an index into the lines it came from.
    for (const auto& e : lines) out.push_back(e.value("kind", "") + ":" + e.value("event", ""));
    return out;
}

// Parameters are stored as [name, value] pairs, so this is a linear search in which the first
// match wins. An absent name gives null, which makes a test's comparison fail instead of throwing.
// The event must have its params key.
nlohmann::json param(const nlohmann::json& event, const std::string& name) {
    for (const auto& p : event["params"])
        if (p[0] == name) return p[1];
    return nullptr;
}

TEST(Loop, TitleStartPlayCollectTitleAgain) {
    PlayHarness h(HarnessOptions{.scene = kTitleSceneIndex});
    int32_t wallet = 0;
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE("play " + std::to_string(play + 1));
        // Counted before the title's frames, so the first pass sees the title's own activation. On
        // the second pass that activation was already written at the end of the first, which is
        // why its expected start is one entry long.
        size_t before = h.analytics().size();
        h.step(70);
        ASSERT_EQ(h.engine().scene()->buildIndex(), kTitleSceneIndex);
        ASSERT_TRUE(h.tap("StartButton"));
        h.step();
        ASSERT_EQ(h.engine().scene()->buildIndex(), kGameSceneIndex);

        h.step(30);
        h.hold({540, 1100}); // the first touch starts the clock
        h.step(2);
        h.release();
        Player* player = h.component<Player>();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(h.stepUntil([&] { return player->gameEnded; }, 60 * 120)) << "the play never ended";
        // Read before the restart tap, because the player belongs to the game scene, which the
        // title then replaces. Time left on the clock tells a crash from a play that ran its full
        // length.
        bool crashed = player->timerCurrent > 0;
        int32_t gold = player->goldCollected;
        float height = player->maxHeigth;
        h.step(90);
        EXPECT_TRUE(h.find("GameEndedScreen")->activeInHierarchy());
        ASSERT_TRUE(h.tap("RestartButton"));
        ASSERT_TRUE(h.stepUntil([&] { return h.engine().scene()->buildIndex() == kTitleSceneIndex; }, 60));
        h.step();
        wallet += gold;
        EXPECT_EQ(GoldSystem::instance->getGold(), wallet);
        // The default of -1 tells a key that was never saved from a real count, which should be 1
        // and then 2.
        EXPECT_EQ(h.store().getInt("PLAYS_WITHOT_REWARDED", -1), play + 1);

        // Event by event: the start (the first run's title and first press, the game's
        // activation, the SDK started once), the play's app events, the end, the title again.
        auto lines = h.analytics();
        std::vector<nlohmann::json> mine(lines.begin() + long(before), lines.end());
        auto names = trail(mine);
        std::vector<std::string> start = play == 0 ? std::vector<std::string>{"app_event:app_activated",
                                                                             "app_event:startPressed",
                                                                             "app_event:app_activated",
                                                                             "game_analytics:initialize"}
                                                   : std::vector<std::string>{"app_event:app_activated"};
        // The shortest ending has four entries: stats, score, offer, activation. That makes at
        // least 8 names on the first play and 5 on the second.
        ASSERT_GE(names.size(), start.size() + 4);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(start.size())), start);

        auto stats = std::find(names.begin(), names.end(), "analytics:submarine_game_over_stats");
        ASSERT_NE(stats, names.end());
        for (auto it = names.begin() + long(start.size()); it != stats; ++it)
            EXPECT_EQ(it->rfind("app_event:", 0), 0u) << "during the play only app events: " << *it;
        std::vector<std::string> tail(stats, names.end());
        ASSERT_GE(tail.size(), 4u);
        EXPECT_EQ(tail[1], "app_event:Score");
        size_t next = 2;
        // The best score entry is optional, so next ends at 2 or 3 and the whole tail has 4 or 5
        // entries.
        if (tail[next] == "app_event:Best Score") ++next;
        ASSERT_LT(next + 1, tail.size());
        EXPECT_EQ(tail[next], "analytics:double_game_over_offered") << "an x2 offer on the first two plays";
        EXPECT_EQ(tail.back(), "app_event:app_activated") << "the title again";
        EXPECT_EQ(tail.size(), next + 2);

        const auto& event = mine[size_t(stats - names.begin())];
        EXPECT_EQ(param(event, "status"), crashed ? "fail" : "complete");
        EXPECT_EQ(param(event, "coins_collected"), gold);
        // The wallet already includes this play's gold. With 12 and then 8 collected, the second
        // play has a wallet of 20 and a balance before of 12.
        EXPECT_EQ(param(event, "balance_before"), wallet - gold);
        EXPECT_EQ(param(event, "height"), int(std::nearbyint(height)));
        EXPECT_EQ(param(event, "submarine_id"), "old_submarine");
        const auto& offered = mine[size_t(stats - names.begin()) + next];
        EXPECT_EQ(param(offered, "ammount"), 2 * gold);
    }
}

} // namespace
