#pragma once
// MediationAdService: the ad service behind Varosh::Ads. It starts the simulated mediation once,
// with the configured network accounts and MediatedNetworkConfig::GetMediatedNetworks(). Modes
// (--ads): mediate, fill, none, skip, fail (docs/services.md). Every callback is called exactly
// once, from tick() on the main thread; what it throws is logged. Interstitials follow
// InterstitialPolicy.
#include "services/ads/ad_presenter.hpp"
#include "services/ads/interstitial_policy.hpp"
#include "services/ads/simulated_mediation.hpp"
#include "services/varosh.hpp"

#include <memory>
#include <string>

struct ServiceContext;
class PlayStats;
class ServicesPlatform;

enum class AdsMode { Mediate, Fill, None, Skip, Fail };

// An unknown name reads as `fill`, with a diagnostic line.
AdsMode parseAdsMode(const std::string& name);

class MediationAdService : public AdService {
public:
    MediationAdService(const ServiceContext& ctx, std::shared_ptr<PlayStats> stats,
                       std::shared_ptr<ServicesPlatform> platform, std::shared_ptr<AdPresenter> presenter);

    bool canShowRewardAd(const std::string& location) override;
    void showRewardAd(const std::string& location, RewardAdCallback done) override;
    bool canShowInterstitialAd(const std::string& location) override;
    void showInterstitialAd(const std::string& location, InterstitialCallback done) override;
    void setBannerAdsEnabled(bool enabled) override;

    void tick(double dt);
    // A new scene: the banner is made ready on its canvas while the load is under way.
    void sceneLoaded();

    AdsMode mode() const { return m_mode; }
    const SimulatedMediation& mediation() const { return m_mediation; }
    const InterstitialPolicy& policy() const { return m_policy; }
    bool bannerEnabled() const { return m_bannerEnabled; }

    static MediationTuning tuningFor(AdsMode mode, const nlohmann::json& section, bool headless, uint64_t seed);

private:
    AdsMode m_mode;
    std::shared_ptr<PlayStats> m_stats;
    std::shared_ptr<ServicesPlatform> m_platform;
    std::shared_ptr<AdPresenter> m_presenter;
    SimulatedMediation m_mediation;
    InterstitialPolicy m_policy;
    double m_now = 0;
    bool m_bannerEnabled = false;
};
