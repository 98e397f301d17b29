/*
 * Connects the game's ad calls to the simulated mediation and adds the rules around it: modes, the
 * interstitial policy and guarded callbacks. The constructor turns the mode and configuration into
 * a tuning and starts the mediation. A show request wraps the caller's callback, and the wrapper
 * runs from a later tick, where it updates the policy before the caller hears the result. m_now,
 * advanced only by tick(), is the one clock that the mediation and the policy share.
 */
#include "services/ads/mediation_ad_service.hpp"

#include "ads/mediated_network_config.hpp"
#include "ads/network_accounts.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "services/core/config_read.hpp"
#include "services/core/guarded_call.hpp"
#include "services/core/play_stats.hpp"
#include "services/core/services_platform.hpp"
#include "services/outside_answers.hpp"
#include "services/service_context.hpp"

AdsMode parseAdsMode(const std::string& name) {
    if (name == "mediate") return AdsMode::Mediate;
    if (name == "fill") return AdsMode::Fill;
    if (name == "none") return AdsMode::None;
    if (name == "skip") return AdsMode::Skip;
    if (name == "fail") return AdsMode::Fail;
    sd::Log::warn("ads: unknown ads mode \"" + name + "\"; using fill");
    return AdsMode::Fill;
}

MediationTuning MediationAdService::tuningFor(AdsMode mode, const nlohmann::json& section, bool headless, uint64_t seed) {
    ConfigRead read("ads", section);
    MediationTuning t;
    t.seed = seed;
    t.retrySeconds = read.number("retrySeconds", 10, 0.1, 3600);
    t.rewardedSeconds = read.number("rewardedSeconds", 15, 0, 600);
    t.interstitialSeconds = read.number("interstitialSeconds", 5, 0, 600);
    t.interstitialClosableAfter = read.number("interstitialClosableAfter", 2, 0, 600);
    if (mode == AdsMode::Mediate) {
        // Only this mode has chance, loading time and the need for a connection to load; it
        // returns here, so headless does not shorten its ads.
        t.fillRate = read.number("fillRate", 0.9, 0, 1);
        t.loadSeconds = read.number("loadSeconds", 1.5, 0, 600);
        return t;
    }
    // The test modes: every request fills at once, with or without a network.
    t.fillRate = mode == AdsMode::None ? 0.0 : 1.0;
    t.loadSeconds = 0;
    t.loadNeedsConnection = false;
    // With length 0 an ad that is on screen and connected ends on its first tick.
    if (headless) t.rewardedSeconds = t.interstitialSeconds = 0;
    // The mediation applies a forced outcome to rewarded videos only; interstitials run as in fill
    // mode.
    if (mode == AdsMode::Skip) t.forcedOutcome = AdsManager::VideoResult::Skipped;
    if (mode == AdsMode::Fail) t.forcedOutcome = AdsManager::VideoResult::Failed;
    return t;
}

namespace {
// Takes one number from the engine's generator, so the ads' chances follow the engine's seed.
// Without an engine the seed is fixed at 1.
uint64_t seedOf(const ServiceContext& ctx) { return ctx.engine ? ctx.engine->random().nextU32() : 1; }
} // namespace

// m_mediation is built from m_mode and m_presenter, so both must stay declared before it in the
// class. It gets the member, because the parameter has been moved from by then.
MediationAdService::MediationAdService(const ServiceContext& ctx, std::shared_ptr<PlayStats> stats,
                                       std::shared_ptr<ServicesPlatform> platform, std::shared_ptr<AdPresenter> presenter)
    : m_mode(parseAdsMode(ctx.options.adsMode)), m_stats(std::move(stats)), m_platform(std::move(platform)),
      m_presenter(std::move(presenter)),
      m_mediation(tuningFor(m_mode, ctx.section("ads"), ctx.options.headless, seedOf(ctx)), m_presenter),
      m_policy(ConfigRead("ads", ctx.section("ads")).object("interstitial")) {
    ConfigRead read("ads", ctx.section("ads"));
    NetworkAccounts::install(read.object("networks"));
    std::string adUnit = read.text("adUnitId", "");
    // Only a warning: the mediation still starts, with an empty ad unit id.
    if (adUnit.empty()) sd::Log::warn("ads: no ads.adUnitId in the service configuration");
    m_mediation.start(adUnit, MediatedNetworkConfig::GetMediatedNetworks(), m_now, m_platform->reachable());
}

bool MediationAdService::canShowRewardAd(const std::string&) { return m_mediation.ready(AdFormat::Rewarded); }

void MediationAdService::showRewardAd(const std::string& location, RewardAdCallback done) {
    sd::Log::debug("ads: rewarded video for " + location);
    m_mediation.show(
        AdFormat::Rewarded,
        [this, done = std::move(done)](AdsManager::VideoResult result) {
            // The policy and the caller both see the outcome returned here, not the mediation's
            // own. m_now is read when the result arrives, so the pause after a rewarded video
            // counts from its end, and only for one that finished.
            result = outside::adOutcome("rewarded", result);
            if (result == AdsManager::VideoResult::Finished) m_policy.rewardedWatched(m_now);
            if (done) callGuarded("a rewarded-video callback", done, result);
        },
        m_now, m_platform->reachable());
}

bool MediationAdService::canShowInterstitialAd(const std::string&) {
    return m_mediation.ready(AdFormat::Interstitial) && m_policy.allows(m_now, m_stats->playsRecorded());
}

void MediationAdService::showInterstitialAd(const std::string& location, InterstitialCallback done) {
    auto ended = [this, done = std::move(done)](AdsManager::VideoResult r) {
        (void)outside::adOutcome("interstitial", r);
        if (done) callGuarded("an interstitial callback", done);
    };
    // Checked again here, so a caller that did not ask first is still held to the policy. This
    // refusal bypasses interstitialEnded() and so does not restart the gap.
    if (!canShowInterstitialAd(location)) {
        // Nothing to show: the caller still hears back once, from the next tick.
        m_mediation.deliverLater(std::move(ended), AdsManager::VideoResult::Failed);
        return;
    }
    sd::Log::debug("ads: interstitial for " + location);
    m_mediation.show(
        AdFormat::Interstitial,
        [this, ended = std::move(ended)](AdsManager::VideoResult r) {
            m_policy.interstitialEnded(m_now);
            ended(r);
        },
        m_now, m_platform->reachable());
}

// Only remembered here; the next tick() shows or hides the bar.
void MediationAdService::setBannerAdsEnabled(bool enabled) { m_bannerEnabled = enabled; }

void MediationAdService::sceneLoaded() {
    if (m_mode != AdsMode::None) m_presenter->prepareBanner();
}

void MediationAdService::tick(double dt) {
    // The clock moves first, so callbacks run by the mediation see the new time. The banner comes
    // last, so a callback that switches it takes effect in the same tick.
    m_now += dt;
    m_mediation.tick(m_now, dt, m_platform->reachable());
    m_presenter->setBannerVisible(m_bannerEnabled && m_mode != AdsMode::None);
}
