// The end of a play: heights and their roundings, the statistics event, the record tie, the stamp
// card across the plays that matter, a crash, and the second call of the end.
#include "end_of_play_fixture.hpp"

#include "engine/render/animator.hpp"

#include <limits>

namespace endplay {
namespace {

using Param = AnalyticsHandler::Param;

// Ends plays through timesUp or die and checks what that leaves on the screen, in the statistics
// event, in the saved counts and on the craft. Values of the play, such as heights and gold, are
// written straight to the Player after loadGame, and the end is called before another frame can
// change them. Saved values are mostly set before loadGame so that start-up sees them. The store
// lasts for the whole test, so the loops over cases set again the keys they depend on.
class EndSequence : public GameScene {};

// The screen cuts the fraction off and the event rounds, so 35.7 shows 35 but reports 36. Halves
// go to the even neighbour: 36.5 gives 36, 37.5 gives 38 and -2.5 gives -2.
TEST_F(EndSequence, HeightsAreShownTruncatedAndReportedRoundedHalfToEven) {
    struct Case {
        float height;
        const char* shown;
        int32_t reported;
    } cases[] = {{35.7f, "35\xE2\x86\x91", 36}, {36.5f, "36\xE2\x86\x91", 36}, {37.5f, "37\xE2\x86\x91", 38},
                 {-2.5f, "-2\xE2\x86\x91", -2}};
    for (const auto& c : cases) {
        loadGame();
        player().maxHeigth = c.height;
        player().maxHeigthRecord = 120.5f;
        player().timesUp();
        EXPECT_EQ(textOf(player().endGameAltitudeText), c.shown);
        EXPECT_EQ(textOf(player().endGameRecordAltitudeText), "Best: 120\xE2\x86\x91");
        const auto* e = analytics->last("submarine_game_over_stats");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(paramInt(*e, "height"), c.reported) << c.height;
        EXPECT_EQ(paramInt(*e, "max_height"), 120) << "120.5 rounds to even";
    }
}

TEST_F(EndSequence, StatisticsEventCarriesElevenParametersInOrder) {
    SavedKeys::SELECTED_SKIN.set(4);
    // Three different levels, so that swapped parameters would show: the keys 0, 1 and 2 go out as
    // speed, time and bonus.
    SavedKeys::UPGRADE_LEVEL[0].set(1);
    SavedKeys::UPGRADE_LEVEL[1].set(2);
    SavedKeys::UPGRADE_LEVEL[2].set(3);
    SavedKeys::GoldAmount.set(500);
    loadGame();
    Player& p = player();
    p.maxHeigth = 42.2f;
    p.maxHeigthRecord = 61.5f;
    p.goldCollected = 120;
    p.currentSpins = 3;
    p.currentDives = 5;
    p.die();
    const auto* e = analytics->last("submarine_game_over_stats");
    ASSERT_NE(e, nullptr);
    std::vector<Param> expected{Param("submarine_id", "dolphin"), Param("height", 42), Param("max_height", 62),
                                Param("speed", 1),  Param("time", 2),  Param("bonus", 3),
                                Param("balance_before", 500), Param("coins_collected", 120),
                                Param("backflips", 3), Param("dives", 5), Param("status", "fail")};
    // Compares order as well as values. The record of 61.5 is sent as 62, the even neighbour, and
    // balance_before leaves out the 120 coins of this play.
    EXPECT_EQ(e->params, expected);
    EXPECT_EQ(GoldSystem::instance->getGold(), 500) << "the play's gold is not credited by the end";
}

TEST_F(EndSequence, SubmarineIdFollowsTheSelectedSkin) {
    // The ids cover skins 0 to 7. Numbers on either side, here 8 and -3, fall back to the id of
    // skin 0.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "old_submarine"}, {1, "new_submarine"}, {2, "jet_ski"},       {3, "the_fish"},
        {4, "dolphin"},       {5, "rocket"},        {6, "big_shark"},     {7, "space_shuttle"},
        {8, "old_submarine"}, {-3, "old_submarine"}};
    for (auto [skin, id] : cases) {
        loadGame();
        SavedKeys::SELECTED_SKIN.set(skin); // after start-up, which may mend a bad value
        player().timesUp();
        const auto* e = analytics->last("submarine_game_over_stats");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->params.front(), Param("submarine_id", id)) << skin;
        EXPECT_EQ(e->params.back(), Param("status", "complete"));
    }
}

// The record follows the altitude during a play, so a new best ends as a tie and has to count. The
// comparison uses the unrounded heights: 49.99 against 50 is not a best.
TEST_F(EndSequence, NewBestShowsOnATieAndNotBelow) {
    for (auto [height, best] : {std::pair{50.0f, true}, std::pair{49.99f, false}, std::pair{80.0f, true}}) {
        loadGame();
        player().maxHeigth = height;
        player().maxHeigthRecord = 50.0f;
        player().timesUp();
        EXPECT_EQ(shown(player().newBestScore), best) << height;
        EXPECT_EQ(shown(player().confetti), best) << height;
    }
}

TEST_F(EndSequence, TimeUpShowsTheEndScreenAndSendsTheCraftOn) {
    loadGame();
    Player& p = player();
    p.acc = 3;
    p.goldCollected = 75;
    // Fetched before the end, which takes the craft off its parent.
    sd::SceneObject* craft = p.character.get();
    ASSERT_NE(craft, nullptr);
    p.timesUp();

    EXPECT_TRUE(p.gameEnded);
    EXPECT_FALSE(p.canCount);
    EXPECT_FLOAT_EQ(p.acc, 0);
    EXPECT_EQ(core->stats.plays, 1);
    EXPECT_TRUE(shown(p.gameEndedScreen));
    EXPECT_FALSE(shown(p.gameUI));
    EXPECT_TRUE(shown(p.goldUI));
    EXPECT_TRUE(shown(p.timesupText));
    EXPECT_FALSE(shown(p.dieText));
    EXPECT_FALSE(p.timerPulse->getBool("timerUnder5"));
    EXPECT_FALSE(shown(&p.timerField->object()));
    EXPECT_EQ(p.collectGoldAmmount->text(), "75");
    EXPECT_EQ(p.earnedGoldAmmount->text(), "75");
    EXPECT_EQ(p.doubleCollectGoldAmmount->text(), "150");
    EXPECT_EQ(p.tripleCollectGoldAmmount->text(), "225");
    EXPECT_EQ(ear->plays("BigClaps"), 1);
    EXPECT_EQ(platform.haptics.count(sd::HapticKind::HeavyImpact), 1);

    // The speed of 4 along the heading does not come from the boost, which the end has set to
    // zero. Gravity is off for the player's body, so it glides on while the craft falls
    // separately.
    sd::Vec2 v = p.rb->velocity(), right = p.transform().right();
    EXPECT_NEAR(v.x, 4 * right.x, 1e-4f);
    EXPECT_NEAR(v.y, 4 * right.y, 1e-4f);
    EXPECT_FLOAT_EQ(p.rb->gravityScale(), 0);
    EXPECT_EQ(craft->parent(), nullptr) << "the craft falls on its own";
    EXPECT_TRUE(craft->getComponent<sd::Rigidbody2D>()->simulated());

    // The screen's first child fades to half over half a second.
    auto* veil = p.gameEndedScreen->child(0)->getComponent<sd::UIImage>();
    // Half a second is 30 frames; one more lets the fade arrive.
    frames(31);
    EXPECT_NEAR(veil->color().a, 0.5f, 1e-4f);
}

// The two counts are separate: a crash takes the deaths from 7 to 8 and leaves the timed-out plays
// at 3, so it can neither earn nor cost a stamp.
TEST_F(EndSequence, CrashCountsADeathAndLeavesTheStampCardAlone) {
    SavedKeys::PLAY_COUNT.set(3);
    SavedKeys::DEATH_PLAY_COUNT.set(7);
    loadGame();
    Player& p = player();
    p.die();
    EXPECT_EQ(SavedKeys::PLAY_COUNT.get(), 3);
    EXPECT_EQ(SavedKeys::DEATH_PLAY_COUNT.get(), 8);
    EXPECT_TRUE(shown(p.dieText));
    EXPECT_FALSE(shown(p.stampBG));
    for (auto* s : {&p.stamp1, &p.stamp2, &p.stamp3, &p.stamp4, &p.stamp5}) EXPECT_FALSE(shown(*s));
    EXPECT_EQ(ear->plays("Death"), 1);
    EXPECT_EQ(ear->plays("BigClaps"), 0);
    EXPECT_EQ(platform.haptics.count(sd::HapticKind::Failure), 1);
    const auto* e = analytics->last("submarine_game_over_stats");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->params.back(), Param("status", "fail"));
}

TEST_F(EndSequence, SecondCallOnlyHidesTheGameUiAndHoldsTheCraft) {
    loadGame();
    Player& p = player();
    p.transform().setPosition({0, -3, 0}); // under water
    p.die();
    // From here the effects of the first end are undone by hand, so that whatever the later calls
    // do can be seen. The number of events is kept to show that nothing more is sent.
    size_t events = analytics->events.size();
    p.gameUI->setActive(true);
    p.rb->setGravityScale(1);
    sd::Rigidbody2D* craftBody = p.character->getComponent<sd::Rigidbody2D>();
    craftBody->setDrag(0);

    p.die();
    // Called after die to show that the guard covers both ways of ending: the deaths stay at 1 and
    // the timed-out plays at 0.
    p.timesUp();
    EXPECT_FALSE(shown(p.gameUI));
    EXPECT_FLOAT_EQ(p.rb->gravityScale(), 0);
    EXPECT_FLOAT_EQ(craftBody->drag(), 10);
    EXPECT_EQ(core->stats.plays, 1);
    EXPECT_EQ(analytics->events.size(), events);
    EXPECT_EQ(SavedKeys::DEATH_PLAY_COUNT.get(), 1);
    EXPECT_EQ(SavedKeys::PLAY_COUNT.get(), 0);
    EXPECT_EQ(ear->plays("Death"), 1);

    // Above the water the craft's drag is left alone.
    p.transform().setPosition({0, 30, 0});
    // The calls under water left a drag of 10, which would hide whether this call sets it.
    craftBody->setDrag(0);
    p.die();
    EXPECT_FLOAT_EQ(craftBody->drag(), 0);
}

// The stamp card over the time-up plays that matter, from the counts stored before the play.
TEST_F(EndSequence, StampCardAcrossThePlays) {
    // The stamps shown are the new play count less the stored mark, at most five. The 5th play
    // gives 5 - 0 = 5, unlocks skin 5 / 5 = 1 and moves the mark to 5, so the 6th shows 6 - 5 = 1.
    // The mark stops at 35 with the seventh skin: the 40th play still fills the stamps and sounds
    // the haptic but unlocks no skin, and the 41st, at 6, stays at five. From the 36th on the card
    // itself is hidden.
    struct Case {
        const char* play;
        int32_t playCount, stampsAt; // stored before the play
        int stampsShown;             // stamp1 .. stampN
        bool unlocked;               // caption, colour and haptic of the fifth stamp
        int32_t skinAfter, stampsAtAfter;
        bool cardShown;
    } cases[] = {
        {"1st", 0, 0, 1, false, 0, 0, true},   {"5th", 4, 0, 5, true, 1, 5, true},
        {"6th", 5, 5, 1, false, 0, 5, true},   {"10th", 9, 5, 5, true, 2, 10, true},
        {"35th", 34, 30, 5, true, 7, 35, true}, {"36th", 35, 35, 1, false, 0, 35, false},
        {"40th", 39, 35, 5, true, 0, 35, false}, {"41st", 40, 35, 5, true, 0, 35, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.play);
        SavedKeys::PLAY_COUNT.set(c.playCount);
        SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(c.stampsAt);
        // An unlock in the case before leaves its skin number here, and cases without an unlock
        // expect 0.
        SavedKeys::SHOW_NEW_SKIN.set(0);
        loadGame();
        platform.haptics.clear();
        Player& p = player();
        p.timesUp();
        const sd::Ref<sd::SceneObject>* stamp[5] = {&p.stamp1, &p.stamp2, &p.stamp3, &p.stamp4, &p.stamp5};
        // Asks each stamp for its own state, because from the 36th play on the hidden card would
        // make them all count as not shown.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(stamp[k]->get()->activeSelf(), k < c.stampsShown) << "stamp " << k + 1;
        EXPECT_EQ(SavedKeys::PLAY_COUNT.get(), c.playCount + 1);
        EXPECT_EQ(p.stampText->text() == "Unlocked!", c.unlocked);
        EXPECT_EQ(p.stampText->color() == (sd::Color{0, 1, 0, 1}), c.unlocked);
        EXPECT_EQ(platform.haptics.count(sd::HapticKind::Success), c.unlocked ? 1 : 0);
        EXPECT_EQ(SavedKeys::SHOW_NEW_SKIN.get(), c.skinAfter);
        EXPECT_EQ(SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.get(), c.stampsAtAfter);
        EXPECT_EQ(shown(p.stampBG), c.cardShown);
        EXPECT_EQ(shown(p.stamps), c.cardShown);
        EXPECT_TRUE(shown(p.timesupText));
    }
}

TEST_F(EndSequence, HugeOrDamagedStoredCountsStayInRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The mark is expected to be a multiple of five that fits the count, up to 35. With a count of
    // 3 a mark of 50 is read as 0, giving 4 - 0 = 4 stamps; with a count of 12 a mark of 7 is read
    // as 10, giving 13 - 10 = 3. In the second row the plain difference would be about 4000000000,
    // too large for int32.
    struct Case {
        int32_t playCount, stampsAt, playCountAfter;
        int stampsShown;
        const char* reported; // the key a diagnostic line names, or null
    } cases[] = {
        {kMax, 35, kMax, 5, nullptr},               // saturates instead of wrapping
        {2000000000, -2000000000, 2000000001, 5, "NUMBER_FOR_TIMESUP_STAMPS"},
        {-40, 0, 1, 1, "PLAY_COUNT"},               // no play writes a negative count
        {3, 50, 4, 4, "NUMBER_FOR_TIMESUP_STAMPS"}, // a mark beyond the count reads as the count's
        {12, 7, 13, 3, "NUMBER_FOR_TIMESUP_STAMPS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playCount);
        SavedKeys::PLAY_COUNT.set(c.playCount);
        SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(c.stampsAt);
        loadGame();
        // Opened after the load so that lines written by start-up are not counted.
        sd::LogCapture log;
        Player& p = player();
        p.timesUp();
        EXPECT_EQ(SavedKeys::PLAY_COUNT.get(), c.playCountAfter);
        const sd::Ref<sd::SceneObject>* stamp[5] = {&p.stamp1, &p.stamp2, &p.stamp3, &p.stamp4, &p.stamp5};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(stamp[k]->get()->activeSelf(), k < c.stampsShown) << "stamp " << k + 1;
        // One bad value gives one line, and the largest possible count gives none, since it is a
        // valid value that simply stops rising.
        EXPECT_EQ(log.count("end of play: stored"), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(log.count(c.reported), 1);
        }
    }
}

TEST_F(EndSequence, NegativePlainCollectCountReadsAsZero) {
    SavedKeys::PLAYS_WITHOT_REWARDED.set(-9);
    loadGame();
    sd::LogCapture log;
    player().timesUp();
    EXPECT_TRUE(player().doubleRestartButton->object().activeSelf()) << "a fresh count offers x2";
    // Adds one to the count as read, so -9 ends as 1 and not as -8. The end of the play has
    // already stored the mended value, so this second reading finds nothing to report and the log
    // keeps a single line.
    player().EndOfGameCollectedToGoldCoins();
    EXPECT_EQ(SavedKeys::PLAYS_WITHOT_REWARDED.get(), 1);
    EXPECT_EQ(log.count("PLAYS_WITHOT_REWARDED"), 1) << "the mended value is stored";
}

} // namespace
} // namespace endplay
