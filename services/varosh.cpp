/*
 * Forwards the game's static calls to whichever services are installed and spreads the
 * settings-updated event. An access object locks its weak reference for each call, which keeps the
 * service alive until the call returns, and falls back to a neutral answer when there is none. The
 * event list tolerates handlers that subscribe, unsubscribe or raise again while it is being
 * walked: removal first only marks an entry, and compact erases marked ones once no raise is
 * running.
 */
#include "services/varosh.hpp"

#include "engine/core/log.hpp"
#include "services/core/guarded_call.hpp"
#include "settings/game_settings.hpp"

#include <algorithm>

// ---- BasicEventList ----

void BasicEventList::subscribe(const void* owner, BasicEvent handler) {
    // An empty function is dropped here, as calling it later would throw. One owner may subscribe
    // several handlers; unsubscribe removes them all together.
    if (!handler) return;
    m_handlers.push_back({owner, std::move(handler)});
}

void BasicEventList::unsubscribe(const void* owner) {
    for (auto& e : m_handlers)
        if (e.owner == owner) e.removed = true;
    // Within a raise this erases nothing; the mark alone stops the handler from being called.
    compact();
}

size_t BasicEventList::count() const {
    // Marked entries may still be in the vector during a raise, so its size would count too many.
    return size_t(std::count_if(m_handlers.begin(), m_handlers.end(), [](const Entry& e) { return !e.removed; }));
}

void BasicEventList::clear() {
    for (auto& e : m_handlers) e.removed = true;
    compact();
}

// Erasing during a raise would shift entries under the running index and skip handlers. In a
// nested raise the inner one ends with the depth going from 2 to 1 and erases nothing; the outer
// one reaches 0 and cleans up.
void BasicEventList::compact() {
    if (m_raising == 0) std::erase_if(m_handlers, [](const Entry& e) { return e.removed; });
}

void BasicEventList::raise() {
    // Indexes, not iterators: a handler may subscribe (growing the vector) while we walk it.
    size_t n = m_handlers.size();
    // n was taken before any handler ran: with two entries, a third added by the first handler
    // waits for the next raise.
    ++m_raising;
    for (size_t i = 0; i < n; ++i) {
        if (m_handlers[i].removed) continue;
        BasicEvent handler = m_handlers[i].handler; // the entry may move while it runs
        // The guard also protects the depth count: an exception escaping here would skip the
        // decrement, and marked entries would then stay for good.
        callGuarded("a settings-updated handler", handler);
    }
    --m_raising;
    compact();
}

BasicEventList GameSettingsEvents::GameSettingsUpdated;

// ---- Access objects ----

bool AdsAccess::CanShowRewardAd(const std::string& location) {
    auto s = m_service.lock();
    return s && s->canShowRewardAd(location);
}

void AdsAccess::ShowRewardAd(const std::string& location, RewardAdCallback rewardAdFinished) {
    // Without a service the callback is dropped uncalled, so a caller must not wait for it.
    if (auto s = m_service.lock()) s->showRewardAd(location, std::move(rewardAdFinished));
}

bool AdsAccess::CanShowInterstitialAd(const std::string& location) {
    auto s = m_service.lock();
    return s && s->canShowInterstitialAd(location);
}

void AdsAccess::ShowInterstitialAd(const std::string& location, InterstitialCallback interstitalFinished) {
    if (auto s = m_service.lock()) s->showInterstitialAd(location, std::move(interstitalFinished));
}

void AdsAccess::SetBannerAdsEnabled(bool enabled) {
    if (auto s = m_service.lock()) s->setBannerAdsEnabled(enabled);
}

// The shorter overloads all end in the vector one, which alone holds the service lock and the
// exception guard.
void AnalyticsAccess::SendEvent(const std::string& eventName) { SendEvent(eventName, {}); }

void AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName, const std::string& paramVal) {
    SendEvent(eventName, {AnalyticsHandler::Param(paramName, paramVal)});
}

void AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName, const char* paramVal) {
    // A null value is sent as an empty string, because building a std::string from null is
    // undefined.
    SendEvent(eventName, {AnalyticsHandler::Param(paramName, paramVal ? paramVal : "")});
}

void AnalyticsAccess::SendEvent(const std::string& eventName, const std::string& paramName, int32_t paramVal) {
    SendEvent(eventName, {AnalyticsHandler::Param(paramName, paramVal)});
}

void AnalyticsAccess::SendEvent(const std::string& eventName, const std::vector<AnalyticsHandler::Param>& moreParams) {
    auto s = m_service.lock();
    if (!s) return;
    // Analytics failures never reach the game.
    try {
        s->sendEvent(eventName, moreParams);
    } catch (const std::exception& e) {
        sd::Log::error("analytics: sending " + eventName + " failed: " + e.what());
    }
}

namespace {
// Without a core service there are no plays to count and no policy that needs a connection.
class NoUseStats : public UseStats {
public:
    void RecordANewPlay() override {}
    int32_t playsRecorded() const override { return 0; }
};
} // namespace

bool CoreAccess::CheckForConnectionToPlay(std::function<void()> closedCallback) {
    auto s = m_service.lock();
    // Absence answers true here, unlike the ads' false: with no core service, play is not held
    // back. The callback is not called in that case.
    return !s || s->checkForConnectionToPlay(std::move(closedCallback));
}

UseStats& CoreAccess::GetUseStats() {
    // A static object, so the returned reference stays valid. A reference from a real service
    // lives only as long as that service does.
    static NoUseStats none;
    auto s = m_service.lock();
    return s ? s->getUseStats() : none;
}

GameSettings& GameSettingsAccess::GetGameSettings() {
    // One shared object for all calls without a service, so a change written to it is seen by
    // later callers.
    static GameSettings bare;
    auto s = m_service.lock();
    return s ? s->getGameSettings() : bare;
}

void RatingAccess::TryShowRatingPopUp() {
    if (auto s = m_service.lock()) s->tryShowRatingPopUp();
}

bool CrossPromotionAccess::TryShowCrossPromotionAmbient(sd::Transform& containerTransform) {
    auto s = m_service.lock();
    return s && s->tryShowCrossPromotionAmbient(containerTransform);
}

std::string LocalisationAccess::GetLocalisedString(const std::string& key) {
    auto s = m_service.lock();
    return s ? s->getLocalisedString(key) : kKeyNotFound;
}

std::string ServerAccess::GetPlayerID() {
    auto s = m_service.lock();
    return s ? s->getPlayerID() : std::string();
}

void ServerAccess::CopyPlayerID(std::string& out) {
    auto s = m_service.lock();
    // Clearing keeps a reused buffer from showing the player ID of an earlier call.
    if (s) s->copyPlayerID(out);
    else out.clear();
}

// ---- Varosh ----

AdsAccess Varosh::Ads;
// The access objects begin with empty references, so calls made before the services start get the
// same answers as after they are gone.
AnalyticsAccess Varosh::Analytics;
CoreAccess Varosh::Core;
GameSettingsAccess Varosh::GameSettings;
RatingAccess Varosh::Rating;
CrossPromotionAccess Varosh::CrossPromotion;
LocalisationAccess Varosh::Localisation;
ServerAccess Varosh::Server;

// Only detaches: the services themselves run on while their ServicesRuntime lives. Event
// subscribers are dropped as well, so components that are still alive must subscribe again.
void Varosh::reset() {
    Ads.install({});
    Analytics.install({});
    Core.install({});
    GameSettings.install({});
    Rating.install({});
    CrossPromotion.install({});
    Localisation.install({});
    Server.install({});
    GameSettingsEvents::GameSettingsUpdated.clear();
}
