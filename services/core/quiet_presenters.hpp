#pragma once
// Presenters for services started without an engine (tools, a bare service test): they draw
// nothing but keep the state a screen would have, so the services' rules work the same. An ad
// stays "on screen" until the services hide it; a popup until hidden.
#include "services/ads/ad_presenter.hpp"
#include "services/core/popup_presenter.hpp"
#include "services/cross_promotion/ambient_card_presenter.hpp"

#include <set>
#include <string>

class QuietPopupPresenter : public PopupPresenter {
public:
    void show(const PopupSpec& spec, std::function<void(PopupChoice)>) override { m_open.insert(spec.id); }
    void hide(const std::string& id) override { m_open.erase(id); }
    bool showing(const std::string& id) const override { return m_open.count(id) != 0; }
private:
    std::set<std::string> m_open;
};

class QuietAdPresenter : public AdPresenter {
public:
    void showAd(const AdScreenSpec&, std::function<void()>) override { m_showing = true; }
    void updateAd(float, bool) override {}
    void hideAd() override { m_showing = false; }
    bool adShowing() const override { return m_showing; }
    void setBannerVisible(bool) override {}
private:
    bool m_showing = false;
};

class QuietCardPresenter : public AmbientCardPresenter {
public:
    bool place(sd::Transform&, const AmbientCardSpec&, std::function<void()>) override { return false; }
    bool hasCard(const sd::Transform&) const override { return false; }
};
