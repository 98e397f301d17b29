#pragma once
// A small world for the progression tests: the scene fixture with a memory-only store and the
// tween system, and the services' doubles of tests/support: rewarded videos answered by the test,
// analytics recorded, texts from a table, the shipped settings (editable before the scene is
// built). Scenes are built by the test's lambda.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/ui.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"
#include "settings/project_game_settings_scriptable.hpp"
#include "support/fake_services.hpp"
#include "support/scene_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace progression_test {

using Event = FakeAnalytics::Event;

// The texts the progression screens ask for.
inline std::map<std::string, std::string> progressionTexts() {
    return {
        {"ResultsScreen.Challenge1", "Reach an altitude of {0}"},
        {"ResultsScreen.Challenge2", "Reach {0}x speed"},
        {"ResultsScreen.Challenge3", "Do {0} backflips in one jump"},
        {"ResultsScreen.Challenge4", "Climb {0} in total"},
        {"ResultsScreen.Challenge5", "Do {0} backflips in total"},
        {"ResultsScreen.Challenge8", "Hit {0} drones"},
        {"ResultsScreen.Challenge9", "Make {0} perfect dives"},
        {"UnlockScreen.FinishGames", "Finish {0} games"},
    };
}

inline IntList listOf(std::vector<int32_t> values) {
    return std::make_shared<const std::vector<int32_t>>(std::move(values));
}

// The doubles, a base listed before the scene's so the scene and its components go first.
struct ProgressionServices {
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeTexts> texts = std::make_shared<FakeTexts>(progressionTexts());
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
};

class World : protected ProgressionServices, public SceneFixture {
protected:
    World() {
        ads->rewardReady = false; // a video only where a test puts one
        ads->interstitialReady = false;
        Varosh::Ads.install(ads);
        Varosh::Analytics.install(analytics);
        Varosh::Localisation.install(texts);
        Varosh::GameSettings.install(settings);
        engine.addSystem<sd::PrefsStore>(sd::PrefsStore::MemoryOnly{});
        engine.addSystem<sd::TweenManager>();
    }
    ~World() override {
        Varosh::reset();
        GameSettingsEvents::GameSettingsUpdated.clear();
    }

    ProjectGameSettings& gameSettings() { return settings->asset->gameSettings; }
    // The fixture's own scene: what build() makes, loaded as load() does.
    virtual void build(sd::Scene&) {}
    void start() { load([this](sd::Scene& s) { build(s); }); }
};

// ---- small builders ----

// The UI's root: a canvas at the top of the scene.
inline sd::SceneObject* canvasIn(sd::Scene& scene) {
    sd::SceneObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<sd::Canvas>();
    return canvas;
}

inline sd::SceneObject* child(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return scene.createObject(name, parent);
}

inline sd::UIText* text(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return child(scene, name, parent)->addComponent<sd::UIText>();
}

inline sd::Button* button(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return child(scene, name, parent)->addComponent<sd::Button>();
}

} // namespace progression_test
