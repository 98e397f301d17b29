#pragma once
// AdPresenter: what the simulated ads look like on screen: a full-screen ad with its countdown
// and a close button, and a banner bar at the bottom. The ad logic drives it and never depends
// on how it is drawn; a press of the close button is reported, the logic decides what it means.
#include <functional>
#include <string>

enum class AdFormat { Rewarded, Interstitial };

struct AdScreenSpec {
    AdFormat format = AdFormat::Rewarded;
    std::string network; // who filled it, shown small as the advertiser
    float seconds = 0;   // its length
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    virtual void showAd(const AdScreenSpec& spec, std::function<void()> onClosePressed) = 0;
    virtual void updateAd(float secondsLeft, bool closable) = 0;
    virtual void hideAd() = 0;
    // False once the ad screen is gone (hidden, or lost with its canvas).
    virtual bool adShowing() const = 0;
    // Called every frame with the wanted state; cheap when nothing changes, and puts the bar back
    // on the new canvas after a scene load.
    virtual void setBannerVisible(bool visible) = 0;
    // After a scene load: the bar made now, hidden, so showing it in play makes nothing.
    virtual void prepareBanner() {}
};
