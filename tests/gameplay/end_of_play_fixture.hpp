#pragma once
// The real game level, headless, with doubles at the services' edge: ads whose readiness and
// video outcome a test decides, analytics and play statistics that record, the shipped settings
// asset and a few localised texts. The platform (haptics, connection) is sd::TestPlatform's, the
// store lives in memory, sounds are heard through an AudioRecorder.
#include "gameplay/player.hpp"
#include "levels/scenes.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"
#include "settings/project_game_settings_scriptable.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_recorder.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace endplay {

struct FakeAds : AdService {
    bool rewardReady = true;
    bool interstitialReady = true;
    std::vector<std::string> rewardShown, interstitialShown, calls;
    RewardAdCallback pending;
    int bannerEnabled = 0;

    bool canShowRewardAd(const std::string& location) override {
        calls.push_back("canReward " + location);
        return rewardReady;
    }
    void showRewardAd(const std::string& location, RewardAdCallback done) override {
        calls.push_back("showReward " + location);
        rewardShown.push_back(location);
        pending = std::move(done);
    }
    bool canShowInterstitialAd(const std::string& location) override {
        calls.push_back("canInterstitial " + location);
        return interstitialReady;
    }
    void showInterstitialAd(const std::string& location, InterstitialCallback) override {
        calls.push_back("showInterstitial " + location);
        interstitialShown.push_back(location);
    }
    void setBannerAdsEnabled(bool enabled) override { bannerEnabled += enabled ? 1 : 0; }
    // The video ends: its callback once, then forgotten.
    void finish(AdsManager::VideoResult result) {
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done(result);
    }
};

struct FakeAnalytics : AnalyticsService {
    struct Event {
        std::string name;
        std::vector<AnalyticsHandler::Param> params;
    };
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

struct FakeStats : UseStats {
    int32_t plays = 0;
    void RecordANewPlay() override { ++plays; }
    int32_t playsRecorded() const override { return plays; }
};

struct FakeCore : CoreService {
    FakeStats stats;
    bool checkForConnectionToPlay(std::function<void()>) override { return true; }
    UseStats& getUseStats() override { return stats; }
};

struct FakeSettings : SettingsService {
    std::shared_ptr<ProjectGameSettingsScriptable> asset =
        ProjectGameSettingsScriptable::load(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/" +
                                            ProjectGameSettingsScriptable::kAssetFile);
    GameSettings& getGameSettings() override { return asset->gameSettings; }
};

struct FakeLocalisation : LocalisationService {
    std::string getLocalisedString(const std::string& key) override {
        if (key == "ResultsScreen.Best") return "Best";
        if (key == "UnlockScreen.Unlocked") return "Unlocked!";
        if (key == "UnlockScreen.FinishGames") return "Play {0} games to unlock";
        return LocalisationAccess::kKeyNotFound;
    }
};

class GameScene : public ::testing::Test {
protected:
    sd::TestPlatform platform;
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeLocalisation> texts = std::make_shared<FakeLocalisation>();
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
        auto rect = sd::uiScreenRect(*o);
        ASSERT_TRUE(rect) << o->name() << " has no place on the canvas";
        engine->input().pointerDown(rect->centre());
        engine->frame();
        engine->input().pointerUp(rect->centre());
        engine->frame();
    }
    void tap(sd::Button* b) {
        ASSERT_NE(b, nullptr);
        tap(&b->object());
    }

    int32_t param(const FakeAnalytics::Event& e, const std::string& name) const {
        for (const auto& p : e.params)
            if (p.name == name) return std::get<int32_t>(p.value);
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
};

} // namespace endplay
