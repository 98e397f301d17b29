// Skins: which entries unlock at which play count, choosing a skin, a damaged stored skin, the
// unlock event and the pictures of the new-skin screen.
#include "progression_fixture.hpp"

#include "gameplay/player.hpp"
#include "progression/skins_system.hpp"
#include "art/skin_art.hpp"

using namespace progression_test;

namespace {

// Tests SkinsSystem and Player together in a small hand-made scene instead of the full level. The
// screen holds one entry per skin with a Select button and a Lock text, and the player holds one
// model per skin under the same index. A press on Select goes through SkinsSystem to the player,
// and the tests read the result from the active models, the saved key, the log and the recorded
// event. Play counts must be stored before start(), since the entries are set up while the scene
// starts.
class SkinsScreen : public World {
protected:
    void build(sd::Scene& s) override {
        sd::SceneObject* canvas = canvasIn(s);
        screen = child(s, "SkinsScreen", canvas);
        auto* skinsSystem = screen->addComponent<SkinsSystem>();
        // A test may call start() several times; without clearing, the lists would still begin
        // with the widgets of the earlier scene.
        selects.clear();
        locks.clear();
        for (int i = 0; i < kSkinCount; ++i) {
            sd::SceneObject* entry = child(s, "Skin" + std::to_string(i), screen);
            sd::Button* select = button(s, "Select", entry);
            // Hidden at first, so a visible button after the start proves that the screen unlocked
            // it.
            select->object().setActive(false);
            selects.push_back(select);
            locks.push_back(text(s, "Lock", entry));
            skinsSystem->skins.push_back(entry);
            skinsSystem->sprites.push_back(skinPictureArt(i));
        }
        sd::SceneObject* craft = s.createObject("Player");
        player = craft->addComponent<Player>();
        // The component is disabled; the tests call its methods directly.
        player->setEnabled(false);
        models = child(s, "skins", craft);
        for (int i = 0; i < kSkinCount; ++i) child(s, "skin" + std::to_string(i), models)->setActive(i == 0);
        player->skins = models;
        player->skinsScreen = screen;
        player->skinsSystem = skinsSystem;
        // The link goes both ways: the player opens the screen, and the screen tells the player
        // which skin was chosen.
        skinsSystem->player = player;
        system = skinsSystem;
    }

    std::vector<int> shownModels() const {
        std::vector<int> out;
        for (size_t i = 0; i < models->childCount(); ++i)
            if (models->child(i)->activeSelf()) out.push_back(int(i));
        return out;
    }

    SkinsSystem* system = nullptr;
    Player* player = nullptr;
    sd::SceneObject *screen = nullptr, *models = nullptr;
    std::vector<sd::Button*> selects;
    std::vector<sd::UIText*> locks;
};

TEST_F(SkinsScreen, EntriesUnlockEveryFiveTimedOutPlays) {
    struct Case {
        int32_t plays;
        int selectable;
    };
    // Skin i needs 5 * i plays. With 12 plays skins 0, 1 and 2 are open (0, 5, 10) and skin 3
    // waits for 15. With 35 the last one, skin 7, opens exactly at its limit.
    for (Case c : {Case{0, 1}, Case{12, 3}, Case{35, 8}}) {
        SavedKeys::PLAY_COUNT.set(c.plays);
        start();
        for (int i = 0; i < kSkinCount; ++i) {
            bool open = i < c.selectable;
            EXPECT_EQ(selects[size_t(i)]->object().activeSelf(), open) << c.plays << " plays, skin " << i;
            EXPECT_EQ(locks[size_t(i)]->object().activeSelf(), !open) << c.plays << " plays, skin " << i;
            // The text is checked for open entries too, although their lock is hidden.
            EXPECT_EQ(locks[size_t(i)]->text(), "Finish " + std::to_string(5 * i) + " games");
        }
    }
}

TEST_F(SkinsScreen, ChoosingSkinThree) {
    // Exactly the 5 * 3 plays that skin 3 needs.
    SavedKeys::PLAY_COUNT.set(15);
    start();
    player->OpenSkins();
    EXPECT_TRUE(screen->activeSelf());
    sd::LogCapture log;
    selects[3]->press();
    EXPECT_EQ(SavedKeys::SELECTED_SKIN.get(), 3);
    EXPECT_EQ(shownModels(), std::vector<int>{3});
    const Event* e = analytics->last("equip_pressed");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(paramNames(*e), std::vector<std::string>{"selected_skin"});
    EXPECT_EQ(paramText(*e, "selected_skin"), "the_fish");
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(log.count("skin selected: 3"), 1);
    EXPECT_EQ(platform.haptics.count(sd::HapticKind::Selection), 1);
}

TEST_F(SkinsScreen, EveryEntryIsBoundToItsOwnSkin) {
    SavedKeys::PLAY_COUNT.set(35);
    start();
    // Going down from 7 makes the first press differ from model 0, which shows at the start, so
    // each press has to change the model.
    for (int i = kSkinCount - 1; i >= 0; --i) {
        selects[size_t(i)]->press();
        EXPECT_EQ(shownModels(), std::vector<int>{i});
        EXPECT_EQ(paramText(*analytics->last("equip_pressed"), "selected_skin"), SkinsSystem::kSkinIds[size_t(i)]);
    }
}

TEST_F(SkinsScreen, ADamagedStoredSkinShowsTheFirst) {
    start();
    // One value above the valid range 0 to 7 and one below it. Both fall back to skin 0, and the
    // fallback is also stored, so the damaged value does not return.
    for (int stored : {9, -1}) {
        sd::LogCapture log;
        player->changeSkin(stored);
        EXPECT_EQ(shownModels(), std::vector<int>{0}) << stored;
        EXPECT_EQ(SavedKeys::SELECTED_SKIN.get(), 0);
        EXPECT_EQ(log.count("is not one of the 8 skin models; showing skin 0"), 1);
    }
}

TEST_F(SkinsScreen, UnlockEventNamesTheSkin) {
    start();
    struct Case {
        int skin;
        const char* id;
    };
    // 12 is no valid skin and is reported under the id of skin 0.
    for (Case c : {Case{2, "jet_ski"}, Case{7, "space_shuttle"}, Case{0, "old_submarine"}, Case{12, "old_submarine"}}) {
        player->SkinUnlockedEvent(c.skin);
        const Event* e = analytics->last("submarine_unlocked");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(paramText(*e, "ship_id"), c.id) << c.skin;
    }
}

TEST_F(SkinsScreen, PicturesGoOnTheNewSkinImage) {
    start();
    EXPECT_EQ(system->spriteCount(), kSkinCount);
    EXPECT_EQ(system->SkinCount(), kSkinCount);
    sd::UIImage image;
    system->showSprite(2, image);
    EXPECT_EQ(image.shape, sd::ImageShape::Custom);
    EXPECT_TRUE(bool(image.art));
    sd::UIImage untouched;
    // 8 is one past the last picture, so the image must stay as it was.
    system->showSprite(8, untouched);
    EXPECT_FALSE(bool(untouched.art));
}

} // namespace
