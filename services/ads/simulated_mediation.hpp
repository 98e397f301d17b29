#pragma once
// SimulatedMediation: an ad mediation that behaves like a real one without a network. Started
// once; keeps one rewarded video and one interstitial loaded (a load answers after a delay and
// fills at a rate; a no-fill or no network retries later). A shown ad ends Finished, Skipped,
// FailedNoInternet or Failed (docs/services.md); `ended` is called exactly once, from a later
// tick().
#include "ads/mediated_network.hpp"
#include "engine/core/random.hpp"
#include "services/ads/ad_presenter.hpp"
#include "services/varosh.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MediationTuning {
    double fillRate = 1.0;
    double loadSeconds = 0.0;  // 0: a request fills at once
    double retrySeconds = 10.0;
    double rewardedSeconds = 15.0;
    double interstitialSeconds = 5.0;
    double interstitialClosableAfter = 2.0;
    bool loadNeedsConnection = true;
    std::optional<AdsManager::VideoResult> forcedOutcome; // test modes: every rewarded video ends so
    uint64_t seed = 1;
};

class SimulatedMediation {
public:
    using Result = AdsManager::VideoResult;
    using Ended = std::function<void(Result)>;

    SimulatedMediation(MediationTuning tuning, std::shared_ptr<AdPresenter> presenter);
    ~SimulatedMediation();

    // Only the first call starts it; a second one is refused with a diagnostic line.
    bool start(std::string adUnitId, std::vector<MediatedNetwork> networks, double now, bool reachable);
    bool started() const { return m_started; }
    const std::string& adUnitId() const { return m_adUnitId; }
    const std::vector<MediatedNetwork>& networks() const { return m_networks; }

    void tick(double now, double dt, bool reachable);

    // Loaded and nothing on screen.
    bool ready(AdFormat format) const;
    bool showing() const { return m_show.active; }
    void show(AdFormat format, Ended ended, double now, bool reachable);
    // Queues `ended` with `result` for the next tick.
    void deliverLater(Ended ended, Result result);

private:
    struct Slot {
        enum class State { Idle, Loading, Ready } state = State::Idle;
        double at = 0; // Loading: when the answer comes; Idle: when to ask again
        std::string network;
    };
    struct Show {
        bool active = false;
        AdFormat format = AdFormat::Rewarded;
        double left = 0, length = 0;
        bool closePressed = false;
        Ended ended;
    };

    Slot& slot(AdFormat f) { return f == AdFormat::Rewarded ? m_rewarded : m_interstitial; }
    const Slot& slot(AdFormat f) const { return f == AdFormat::Rewarded ? m_rewarded : m_interstitial; }
    void request(Slot& s, double now, bool reachable);
    void answer(Slot& s, double now, bool reachable);
    void tickShow(double dt, bool reachable);
    void end(Result result);

    MediationTuning m_tuning;
    std::shared_ptr<AdPresenter> m_presenter;
    sd::RandomSource m_random;
    bool m_started = false;
    std::string m_adUnitId;
    std::vector<MediatedNetwork> m_networks;
    Slot m_rewarded, m_interstitial;
    Show m_show;
    std::vector<std::pair<Ended, Result>> m_deliveries;
};
