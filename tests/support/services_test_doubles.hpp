#pragma once
// Doubles at the services' outer edge: the popups, the ad screen and the cross-promotion card,
// each recording what the services asked of it; and the services' data on a fresh folder. The
// platform (connection, clock, URL opener) comes from sd::TestPlatform.
#include "engine/platform/platform.hpp"
#include "services/ads/ad_presenter.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/popup_presenter.hpp"
#include "services/core/services_store.hpp"
#include "services/cross_promotion/ambient_card_presenter.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The services' store and the play counts kept in it, on a fresh data folder.
struct ServicesDataTest : ::testing::Test {
    sd::TestPlatform platform;
    TempDir dir;
    std::shared_ptr<ServicesStore> store = std::make_shared<ServicesStore>(dir.path);
    std::shared_ptr<PlayStats> stats = std::make_shared<PlayStats>(store);
};

struct RecordingPopups : PopupPresenter {
    struct Open {
        PopupSpec spec;
        std::function<void(PopupChoice)> onChoice;
    };
    std::map<std::string, Open> open;
    std::vector<std::string> shown; // ids, one per show
    void show(const PopupSpec& spec, std::function<void(PopupChoice)> onChoice) override {
        open[spec.id] = {spec, std::move(onChoice)};
        shown.push_back(spec.id);
    }
    void hide(const std::string& id) override { open.erase(id); }
    bool showing(const std::string& id) const override { return open.count(id) != 0; }
    // The player presses a button: the popup closes, then reports.
    void press(const std::string& id, PopupChoice choice) {
        auto cb = std::move(open.at(id).onChoice);
        open.erase(id);
        cb(choice);
    }
    int timesShown(const std::string& id) const { return int(std::count(shown.begin(), shown.end(), id)); }
};

struct RecordingAdScreen : AdPresenter {
    bool showingAd = false;
    AdScreenSpec spec;
    std::function<void()> onClose;
    std::vector<float> countdown;
    bool closable = false;
    bool banner = false;
    int adsShown = 0;
    void showAd(const AdScreenSpec& s, std::function<void()> close) override {
        spec = s;
        onClose = std::move(close);
        showingAd = true;
        countdown.clear();
        ++adsShown;
    }
    void updateAd(float left, bool canClose) override {
        countdown.push_back(left);
        closable = canClose;
    }
    void hideAd() override {
        showingAd = false;
        onClose = nullptr;
    }
    bool adShowing() const override { return showingAd; }
    void setBannerVisible(bool visible) override { banner = visible; }
    void pressClose() {
        if (onClose) onClose();
    }
};

struct RecordingCards : AmbientCardPresenter {
    std::vector<const sd::Transform*> containers;
    std::vector<AmbientCardSpec> specs;
    std::vector<std::function<void()>> taps;
    bool place(sd::Transform& container, const AmbientCardSpec& spec, std::function<void()> onTap) override {
        containers.push_back(&container);
        specs.push_back(spec);
        taps.push_back(std::move(onTap));
        return true;
    }
    bool hasCard(const sd::Transform& container) const override {
        return std::find(containers.begin(), containers.end(), &container) != containers.end();
    }
};
