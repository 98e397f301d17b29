#pragma once
// The services' back ends as doubles, for tests that install them in the facade: ads whose
// readiness and video outcome the test decides, analytics and play statistics that record,
// texts from a table, the shipped settings asset, a connection check that answers as told.
#include "services/varosh.hpp"
#include "settings/project_game_settings_scriptable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct FakeAds : AdService {
    using VideoResult = AdsManager::VideoResult;
    bool rewardReady = true;     // every placement has a video ...
    std::set<std::string> ready; // ... or, while rewardReady is false, only these
    bool interstitialReady = true;
    std::vector<std::string> calls; // "canReward double_game_over", ... in the order asked
    std::vector<std::string> rewardShown, interstitialShown;
    std::vector<RewardAdCallback> pending;              // shown videos the test has not answered
    std::vector<InterstitialCallback> interstitialDone; // as handed over, empty ones included
    int bannerEnabled = 0, bannerDisabled = 0;

    bool canShowRewardAd(const std::string& location) override {
        calls.push_back("canReward " + location);
        return rewardReady || ready.count(location) != 0;
    }
    void showRewardAd(const std::string& location, RewardAdCallback done) override {
        calls.push_back("showReward " + location);
        rewardShown.push_back(location);
        pending.push_back(std::move(done));
    }
    bool canShowInterstitialAd(const std::string& location) override {
        calls.push_back("canInterstitial " + location);
        return interstitialReady;
    }
    void showInterstitialAd(const std::string& location, InterstitialCallback done) override {
        calls.push_back("showInterstitial " + location);
        interstitialShown.push_back(location);
        interstitialDone.push_back(std::move(done));
    }
    // Banners are counted apart from `calls`: they switch on by time, in the middle of a test.
    void setBannerAdsEnabled(bool enabled) override { ++(enabled ? bannerEnabled : bannerDisabled); }

    // The oldest waiting video ends: its callback once, then forgotten.
    void answer(VideoResult result) {
        ASSERT_FALSE(pending.empty()) << "no video was asked for";
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        if (done) done(result);
    }
};

struct FakeAnalytics : AnalyticsService {
    struct Event {
        std::string name;
        std::vector<AnalyticsHandler::Param> params;
    };
    std::vector<Event> events;
    bool fail = false; // sending throws, as a back end with a full disk would

    void sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) override {
        if (fail) throw std::runtime_error("disk full");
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

// A parameter's value as text (numbers in decimal), or "<absent>".
inline std::string paramText(const FakeAnalytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
        if (p.name == name) {
            if (auto* s = std::get_if<std::string>(&p.value)) return *s;
            return std::to_string(std::get<int32_t>(p.value));
        }
    return "<absent>";
}

// A number parameter's value; a failure when it is absent or text.
inline int32_t paramInt(const FakeAnalytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
        if (p.name == name) {
            if (auto* i = std::get_if<int32_t>(&p.value)) return *i;
            ADD_FAILURE() << "parameter " << name << " is text";
            return 0;
        }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

inline std::vector<std::string> paramNames(const FakeAnalytics::Event& e) {
    std::vector<std::string> out;
    for (const auto& p : e.params) out.push_back(p.name);
    return out;
}

struct FakeStats : UseStats {
    int32_t plays = 0;
    void RecordANewPlay() override { ++plays; }
    int32_t playsRecorded() const override { return plays; }
};

struct FakeCore : CoreService {
    FakeStats stats;
    bool connected = true; // what the connection check answers
    int checks = 0, checksWithCallback = 0;
    bool checkForConnectionToPlay(std::function<void()> closed) override {
        ++checks;
        if (closed) ++checksWithCallback;
        return connected;
    }
    UseStats& getUseStats() override { return stats; }
};

// Texts from a table; a key it lacks reads as the facade's key-not-found text.
struct FakeTexts : LocalisationService {
    std::map<std::string, std::string> texts;
    FakeTexts() = default;
    explicit FakeTexts(std::map<std::string, std::string> table) : texts(std::move(table)) {}
    std::string getLocalisedString(const std::string& key) override {
        auto it = texts.find(key);
        return it == texts.end() ? LocalisationAccess::kKeyNotFound : it->second;
    }
};

inline std::string shippedSettingsPath() {
    return std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/" + ProjectGameSettingsScriptable::kAssetFile;
}

// The shipped settings asset, loaded afresh for each double so a test may edit it.
struct FakeSettings : SettingsService {
    std::shared_ptr<ProjectGameSettingsScriptable> asset = ProjectGameSettingsScriptable::load(shippedSettingsPath());
    ProjectGameSettings& settings() { return asset->gameSettings; }
    GameSettings& getGameSettings() override { return asset->gameSettings; }
};
