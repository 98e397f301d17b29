#pragma once
// The real game level, headless, with the services' doubles of tests/support at its edge: ads
// whose readiness and video outcome a test decides, analytics and play statistics that record,
// the shipped settings asset and the end screen's texts. The platform (haptics, connection) is
// sd::TestPlatform's, the store lives in memory, sounds are heard through an AudioRecorder.
#include "gameplay/player.hpp"
#include "levels/scenes.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"
#include "settings/project_game_settings_scriptable.hpp"
#include "support/fake_services.hpp"
#include "support/ui_tap.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace endplay {

// The few texts the end screen asks for.
inline std::map<std::string, std::string> endScreenTexts() {
    return {{"ResultsScreen.Best", "Best"},
            {"UnlockScreen.Unlocked", "Unlocked!"},
            {"UnlockScreen.FinishGames", "Play {0} games to unlock"}};
}

class GameScene : public ::testing::Test {
protected:
    sd::TestPlatform platform;
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeTexts> texts = std::make_shared<FakeTexts>(endScreenTexts());
    std::unique_ptr<sd::Engine> engine;
    std::unique_ptr<sd::AudioRecorder> ear;

    void SetUp() override {
        engine = std::make_unique<sd::Engine>();
        engine->addSystem<sd::PrefsStore>(sd::PrefsStore::MemoryOnly{});
        engine->addSystem<sd::PhysicsWorld>();
        engine->addSystem<sd::TweenManager>();
        ear = std::make_unique<sd::AudioRecorder>(*engine->addSystem<sd::AudioSystem>());
        Varosh::Ads.install(ads);
        Varosh::Analytics.install(analytics);
        Varosh::Core.install(core);
        Varosh::GameSettings.install(settings);
        Varosh::Localisation.install(texts);
        Player::newSession = false; // no offline-earnings popup over the end screen
        registerScenes(*engine, LevelOptions{});
    }
    void TearDown() override {
        ear.reset();
        engine.reset();
        Varosh::reset();
    }

    // A fresh game scene, its first frame run.
    void loadGame() {
        engine->loadSceneImmediately(kGameSceneIndex);
        engine->frame();
    }
    void frames(int n) { engine->runFrames(n); }
    int sceneIndex() const { return engine->scene()->buildIndex(); }

    Player& player() { return *engine->findComponent<Player>(true); }
    sd::SceneObject* object(const char* name) { return engine->scene()->findIncludingInactive(name); }
    static bool shown(const sd::SceneObject* o) { return o && o->activeInHierarchy(); }
    static bool shown(const sd::Ref<sd::SceneObject>& o) { return shown(o.get()); }
    static std::string textOf(const sd::SceneObject* o) {
        auto* t = o ? o->getComponentInChildren<sd::UIText>(true) : nullptr;
        return t ? t->text() : "<no text>";
    }
    static std::string textOf(const sd::Ref<sd::SceneObject>& o) { return textOf(o.get()); }

    // A pointer press and release on the middle of a UI object, as a player's tap.
    void tap(sd::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(tapUi(*engine, *o)) << o->name() << " has no place on the canvas";
    }
    void tap(sd::Button* b) {
        ASSERT_NE(b, nullptr);
        tap(&b->object());
    }
};

} // namespace endplay
