// The new-skin screen of the real game level: a skin unlocked by the last play is announced at
// the next start-up, once, and can be worn at once or later.
#include "progression_fixture.hpp"

#include "engine/physics/physics.hpp"
#include "gameplay/player.hpp"
#include "levels/game_level.hpp"

using namespace progression_test;

namespace {

// Plays the new-skin announcement through the level that buildGameLevel makes, so the Player found
// there is wired as in the game. Each test sets saved keys first, loads the level, then presses
// the screen's own buttons and reads back models, keys and events. Saved keys outlive a load, so a
// second startGame in the same test acts as the next launch.
class NewSkinScreen : public World {
protected:
    NewSkinScreen() { engine.addSystem<sd::PhysicsWorld>(); }

    Player& startGame() {
        load([](sd::Scene& s) { buildGameLevel(s, LevelOptions{}); }, 2);
        sd::SceneObject* o = scene().find("Player");
        EXPECT_NE(o, nullptr);
        return *o->getComponent<Player>();
    }

    // Lists the index of each active model. Comparing the whole list with a single index also
    // proves that no other model is left showing.
    std::vector<int> shownModels(Player& p) const {
        std::vector<int> out;
        for (size_t i = 0; i < p.skins->childCount(); ++i)
            if (p.skins->child(i)->activeSelf()) out.push_back(int(i));
        return out;
    }
};

TEST_F(NewSkinScreen, AnnouncedOnceThenWornOrKeptForLater) {
    for (bool wear : {false, true}) {
        // Both keys are set again in each pass, because the pass before has consumed the
        // announcement.
        SavedKeys::SHOW_NEW_SKIN.set(2);
        SavedKeys::SELECTED_SKIN.set(1);
        // Without this, last() could find the event of the earlier pass.
        analytics->events.clear();
        Player& p = startGame();
        ASSERT_TRUE(p.newSkinsScreen->activeSelf());
        EXPECT_TRUE(bool(p.newSkinsSprite->art)) << "the screen shows the skin's picture";
        EXPECT_EQ(SavedKeys::SHOW_NEW_SKIN.get(), 0);
        const Event* e = analytics->last("submarine_unlocked");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(paramText(*e, "ship_id"), "jet_ski");
        (wear ? p.newSkinSelect : p.newSkinLater)->press();
        EXPECT_FALSE(p.newSkinsScreen->activeSelf());
        EXPECT_EQ(shownModels(p), std::vector<int>{wear ? 2 : 1});
        EXPECT_EQ(SavedKeys::SELECTED_SKIN.get(), wear ? 2 : 1);

        // Nothing is set between the two loads: this start sees the 0 that the first one stored.
        Player& next = startGame();
        EXPECT_FALSE(next.newSkinsScreen->activeSelf()) << "announced once";
        EXPECT_EQ(shownModels(next), std::vector<int>{wear ? 2 : 1});
    }
}

TEST_F(NewSkinScreen, TheSkinsButtonOpensTheScreenOnlyAfterAPlay) {
    SavedKeys::PLAY_COUNT.set(0);
    Player& first = startGame();
    EXPECT_FALSE(first.skinsButton->activeSelf());

    // Changing only the play count and loading again shows that the count alone decides whether
    // the button appears.
    SavedKeys::PLAY_COUNT.set(12);
    Player& p = startGame();
    ASSERT_TRUE(p.skinsButton->activeSelf());
    p.skinsButton->getComponent<sd::Button>()->press();
    EXPECT_TRUE(p.skinsScreen->activeSelf());
    p.closeSkinsScreen->press();
    EXPECT_FALSE(p.skinsScreen->activeSelf());
}

} // namespace
