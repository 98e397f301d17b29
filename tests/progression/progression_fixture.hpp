#pragma once
// A small world for the progression tests: one engine with a memory-only store and the tween
// system, the platform's recording doubles (clock, connection, haptics) and the services' edge
// as doubles: rewarded videos answered by the test, analytics recorded, texts from a table, the
// shipped settings (editable before the scene is built). Scenes are built by the test's lambda.
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/ui.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"
#include "settings/project_game_settings_scriptable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace progression_test {

struct FakeAds : AdService {
    std::set<std::string> ready;          // placements that can show a video now
    std::vector<std::string> shown;       // placements asked to show
    std::vector<RewardAdCallback> pending; // answers the test gives later
    bool canShowRewardAd(const std::string& location) override { return ready.count(location) != 0; }
    void showRewardAd(const std::string& location, RewardAdCallback done) override {
        shown.push_back(location);
        pending.push_back(std::move(done));
    }
    bool canShowInterstitialAd(const std::string&) override { return false; }
    void showInterstitialAd(const std::string&, InterstitialCallback) override {}
    void setBannerAdsEnabled(bool) override {}
    void answer(AdsManager::VideoResult result) {
        ASSERT_FALSE(pending.empty()) << "no video was asked for";
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }
};

struct Event {
    std::string name;
    std::vector<AnalyticsHandler::Param> params;
};

struct FakeAnalytics : AnalyticsService {
    std::vector<Event> events;
    void sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) override {
        events.push_back({name, params});
    }
    int count(const std::string& name) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; }));
    }
    const Event* last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

struct FakeTexts : LocalisationService {
    std::map<std::string, std::string> texts{
        {"ResultsScreen.Challenge1", "Reach an altitude of {0}"},
        {"ResultsScreen.Challenge2", "Reach {0}x speed"},
        {"ResultsScreen.Challenge3", "Do {0} backflips in one jump"},
        {"ResultsScreen.Challenge4", "Climb {0} in total"},
        {"ResultsScreen.Challenge5", "Do {0} backflips in total"},
        {"ResultsScreen.Challenge8", "Hit {0} drones"},
        {"ResultsScreen.Challenge9", "Make {0} perfect dives"},
        {"UnlockScreen.FinishGames", "Finish {0} games"},
    };
    std::string getLocalisedString(const std::string& key) override {
        auto it = texts.find(key);
        return it == texts.end() ? LocalisationAccess::kKeyNotFound : it->second;
    }
};

struct FakeSettings : SettingsService {
    std::shared_ptr<ProjectGameSettingsScriptable> asset;
    GameSettings& getGameSettings() override { return asset->gameSettings; }
};

inline IntList listOf(std::vector<int32_t> values) {
    return std::make_shared<const std::vector<int32_t>>(std::move(values));
}

class World : public ::testing::Test {
protected:
    World() {
        settings->asset = ProjectGameSettingsScriptable::load(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/" +
                                                              ProjectGameSettingsScriptable::kAssetFile);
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

    // Builds the scene in one go (its components wake at the end) and runs its first frames.
    // Loading again (the same or another build) discards the scene; the store stays.
    void load(std::function<void(sd::Scene&)> build, int frames = 1) {
        m_build = std::move(build);
        if (!engine.hasScene(1)) engine.registerScene(1, "test", [this](sd::Scene& s) { m_build(s); });
        engine.loadSceneImmediately(1);
        engine.runFrames(frames);
    }
    sd::Scene& scene() { return *engine.scene(); }

    sd::TestPlatform platform;
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeTexts> texts = std::make_shared<FakeTexts>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    sd::Engine engine;

private:
    std::function<void(sd::Scene&)> m_build;
};

// ---- small builders ----

inline sd::SceneObject* child(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return scene.createObject(name, parent);
}

inline sd::UIText* text(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return child(scene, name, parent)->addComponent<sd::UIText>();
}

inline sd::Button* button(sd::Scene& scene, const std::string& name, sd::SceneObject* parent) {
    return child(scene, name, parent)->addComponent<sd::Button>();
}

inline std::string paramText(const Event& e, const std::string& name) {
    for (const auto& p : e.params)
        if (p.name == name) {
            if (auto* s = std::get_if<std::string>(&p.value)) return *s;
            return std::to_string(std::get<int32_t>(p.value));
        }
    return "<absent>";
}

inline std::vector<std::string> paramNames(const Event& e) {
    std::vector<std::string> out;
    for (const auto& p : e.params) out.push_back(p.name);
    return out;
}

} // namespace progression_test
