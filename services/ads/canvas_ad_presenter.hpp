#pragma once
// CanvasAdPresenter: the simulated ads on the services' canvas. A full-screen ad is a house ad
// for the game itself (its name, a dawn sea with the craft leaping, the pitch), with the seconds
// left in a badge, a progress bar, the network that filled it in small print and a close button
// (for an interstitial only once it may be closed); texts change only when the shown second does. The
// banner is a bar along the bottom edge, put back on the new canvas after a scene load.
#include "engine/core/object.hpp"
#include "services/ads/ad_presenter.hpp"

#include <memory>

namespace sd {
class SceneObject;
class UIImage;
class UIText;
} // namespace sd
class ServicesCanvas;

class CanvasAdPresenter : public AdPresenter {
public:
    static constexpr float kBannerHeight = 140;

    explicit CanvasAdPresenter(std::shared_ptr<ServicesCanvas> canvas) : m_canvas(std::move(canvas)) {}
    ~CanvasAdPresenter() override;

    void showAd(const AdScreenSpec& spec, std::function<void()> onClosePressed) override;
    void updateAd(float secondsLeft, bool closable) override;
    void hideAd() override;
    bool adShowing() const override { return m_ad.get() != nullptr; }
    void setBannerVisible(bool visible) override;
    void prepareBanner() override;

    sd::SceneObject* adRoot() const { return m_ad.get(); }
    sd::SceneObject* banner() const { return m_banner.get(); }
    // The countdown as shown.
    std::string countdownText() const;

private:
    sd::SceneObject* makeBanner();
    std::shared_ptr<ServicesCanvas> m_canvas;
    std::function<void()> m_onClose;
    sd::Ref<sd::SceneObject> m_ad, m_close, m_banner;
    sd::Ref<sd::UIText> m_countdown, m_rewardIn;
    bool m_rewarded = false;
    sd::Ref<sd::UIImage> m_progress;
    float m_length = 0;
    int m_shownSecond = -1;
    bool m_closable = false;
};
