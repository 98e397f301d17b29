/*
 * Simulates an ad network with one slot per format and at most one ad on screen. A slot loads,
 * then is either ready or idle until its next try; showing an ad uses up its slot and starts the
 * next load at once. tick() hands out queued results, then advances the ad on screen, then the
 * slots. Callbacks run only from tick(), never inside show() or a button press.
 */
#include "services/ads/simulated_mediation.hpp"

#include "engine/core/log.hpp"

SimulatedMediation::SimulatedMediation(MediationTuning tuning, std::shared_ptr<AdPresenter> presenter)
    : m_tuning(std::move(tuning)), m_presenter(std::move(presenter)), m_random(m_tuning.seed) {}

SimulatedMediation::~SimulatedMediation() {
    // Takes the ad off the screen, since its close handler points into this object. Callbacks
    // still waiting are dropped without a call.
    if (m_show.active && m_presenter) m_presenter->hideAd();
}

bool SimulatedMediation::start(std::string adUnitId, std::vector<MediatedNetwork> networks, double now, bool reachable) {
    if (m_started) {
        sd::Log::warn("ads: the mediation is already started; a second start is ignored");
        return false;
    }
    m_started = true;
    m_adUnitId = std::move(adUnitId);
    m_networks = std::move(networks);
    sd::Log::info("ads: mediation started for ad unit " + m_adUnitId + " with " + std::to_string(m_networks.size()) +
                  " networks");
    request(m_rewarded, now, reachable);
    request(m_interstitial, now, reachable);
    return true;
}

bool SimulatedMediation::ready(AdFormat format) const {
    return m_started && !m_show.active && slot(format).state == Slot::State::Ready;
}

void SimulatedMediation::request(Slot& s, double now, bool reachable) {
    s.state = Slot::State::Loading;
    // `at` is when the answer is due while loading, and when to try again while idle. With a load
    // time of 0 the answer comes within this call, so a slot can be ready before start() returns.
    s.at = now + m_tuning.loadSeconds;
    s.network.clear();
    if (m_tuning.loadSeconds <= 0) answer(s, now, reachable);
}

void SimulatedMediation::answer(Slot& s, double now, bool reachable) {
    bool filled = false;
    if (!m_tuning.loadNeedsConnection || reachable)
        filled = m_tuning.fillRate >= 1.0 || (m_tuning.fillRate > 0 && m_random.value() < m_tuning.fillRate);
    // An empty network list counts as no fill, which also keeps the pick below from indexing an
    // empty list. With retrySeconds 10, a miss at 20 is tried again at 30.
    if (!filled || m_networks.empty()) {
        s.state = Slot::State::Idle;
        s.at = now + m_tuning.retrySeconds;
        return;
    }
    s.state = Slot::State::Ready;
    s.network = m_networks[size_t(m_random.rangeInt(0, int(m_networks.size())))].network;
}

void SimulatedMediation::show(AdFormat format, Ended ended, double now, bool reachable) {
    if (m_show.active) {
        sd::Log::warn("ads: an ad is already on screen; the new one fails");
        deliverLater(std::move(ended), Result::Failed);
        return;
    }
    Slot& s = slot(format);
    if (!m_started || s.state != Slot::State::Ready) {
        deliverLater(std::move(ended), Result::Failed);
        return;
    }
    // The slot stays ready, so the loaded ad can be shown once the connection is back.
    if (!reachable) {
        deliverLater(std::move(ended), Result::FailedNoInternet);
        return;
    }
    // Copies the network name before request() clears it in the slot.
    AdScreenSpec spec{format, s.network,
                      float(format == AdFormat::Rewarded ? m_tuning.rewardedSeconds : m_tuning.interstitialSeconds)};
    request(s, now, reachable); // the next one loads while this one plays
    m_show = Show{true, format, spec.seconds, spec.seconds, false, std::move(ended)};
    // A press is only noted; tickShow() decides on the next tick whether it counts.
    m_presenter->showAd(spec, [this] { m_show.closePressed = true; });
}

void SimulatedMediation::deliverLater(Ended ended, Result result) {
    if (ended) m_deliveries.emplace_back(std::move(ended), result);
}

void SimulatedMediation::tick(double now, double dt, bool reachable) {
    if (!m_deliveries.empty()) {
        // Moved out first, so a callback that queues another result adds it to the emptied list
        // for the next tick instead of growing the one being walked.
        auto due = std::move(m_deliveries);
        m_deliveries.clear();
        for (auto& [ended, result] : due) ended(result);
    }
    tickShow(dt, reachable);
    if (!m_started) return;
    for (Slot* s : {&m_rewarded, &m_interstitial}) {
        if (s->state == Slot::State::Idle && now >= s->at) request(*s, now, reachable);
        else if (s->state == Slot::State::Loading && now >= s->at) answer(*s, now, reachable);
    }
}

void SimulatedMediation::tickShow(double dt, bool reachable) {
    if (!m_show.active) return;
    bool rewarded = m_show.format == AdFormat::Rewarded;
    // A screen lost with its canvas still ends the show, so the caller gets its answer; a rewarded
    // video then counts as skipped.
    if (!m_presenter->adShowing()) return end(rewarded ? Result::Skipped : Result::Finished);
    if (rewarded && m_tuning.forcedOutcome) return end(*m_tuning.forcedOutcome);
    if (!reachable) return end(Result::FailedNoInternet);
    // A 5 second interstitial closable after 2 can be closed once 3 seconds or less are left. An
    // earlier press is cleared below and not remembered.
    bool closable = rewarded || m_show.length - m_show.left >= m_tuning.interstitialClosableAfter;
    if (m_show.closePressed && closable) return end(m_show.left > 0 && rewarded ? Result::Skipped : Result::Finished);
    m_show.closePressed = false;
    m_show.left -= dt;
    if (m_show.left <= 0) return end(Result::Finished);
    m_presenter->updateAd(float(m_show.left), closable);
}

void SimulatedMediation::end(Result result) {
    // The callback runs last, with the show cleared and the screen hidden, so it may start another
    // ad at once. Called earlier, that ad would be refused as a second one, or hidden straight
    // away.
    Ended ended = std::move(m_show.ended);
    m_show = Show{};
    m_presenter->hideAd();
    if (ended) ended(result);
}
