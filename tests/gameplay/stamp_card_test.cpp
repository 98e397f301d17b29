// The stamp card as the end screen is built for a play that has not been counted yet: the skin
// the card unlocks and how many timed plays are left on it, also when the store holds damage.
#include "gameplay/stamp_card.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"
#include "support/fake_services.hpp"

#include "engine/core/core.hpp"
#include "engine/platform/prefs_store.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct StampCard : ::testing::Test {
    sd::Engine engine;
    std::shared_ptr<FakeTexts> texts =
        std::make_shared<FakeTexts>(std::map<std::string, std::string>{{"UnlockScreen.FinishGames", "{0} to go"}});
    void SetUp() override {
        engine.addSystem<sd::PrefsStore>(sd::PrefsStore::MemoryOnly{});
        Varosh::Localisation.install(texts);
    }
    void TearDown() override { Varosh::reset(); }
};

} // namespace

TEST_F(StampCard, TheCardNamesItsSkinAndThePlaysLeftCountingTheEndingOne) {
    const struct {
        int32_t plays, mark;
        int skin;
        const char* caption;
    } cases[] = {
        {0, 0, 1, "4 to go"},     // the ending play is the card's first stamp
        {3, 0, 1, "1 to go"},     // its fourth: one more to go
        {4, 0, 1, "1 to go"},     // its fifth: never "0", the end sequence writes the unlock there
        {5, 5, 2, "4 to go"},     // the second card
        {34, 30, 7, "1 to go"},   // the last card
        {40, 35, 7, "1 to go"},   // past the last card: still the last skin
        {-3, -20, 1, "1 to go"},  // damaged counts: the first skin, never a count below one
        {2, 999, 7, "5 to go"},   // a milestone past every card: the last skin, never more than five
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plays << " plays, milestone " << c.mark);
        SavedKeys::PLAY_COUNT.set(c.plays);
        SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(c.mark);
        EXPECT_EQ(stampcard::skinOnCard(), c.skin);
        EXPECT_EQ(stampcard::caption(), c.caption);
    }
}

TEST_F(StampCard, ALanguageWithoutTheCaptionFallsBackToEnglish) {
    texts->texts.clear();
    SavedKeys::PLAY_COUNT.set(1);
    SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(0);
    EXPECT_EQ(stampcard::caption(), "Play 3 games to unlock");
}
